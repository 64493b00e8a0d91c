#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "platform/os/native_path.h"

namespace {
using AnswerFn = int (*)();
}

TEST(SharedLibrary, OpensBySystemPathAndFetchesByName) {
  os::SharedLibrary lib;
  ASSERT_TRUE(lib.Open(os::SystemPath(ORVELLO_TEST_PLUGIN))) << lib.ErrorText();
  auto fn = reinterpret_cast<AnswerFn>(lib.Symbol("orvello_test_answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(lib.Symbol("no_such_symbol"), nullptr);

  os::SharedLibrary moved = std::move(lib);
  EXPECT_FALSE(lib.IsOpen());
  EXPECT_EQ(lib.Symbol("orvello_test_answer"), nullptr);
  EXPECT_NE(moved.Symbol("orvello_test_answer"), nullptr);
  moved.Close();
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_EQ(moved.Symbol("orvello_test_answer"), nullptr);
}

TEST(SharedLibrary, FailuresCarryTheLoadersMessage) {
  os::SharedLibrary lib;
  EXPECT_FALSE(lib.Open("/no/such/folder/bass.dll"));
  EXPECT_FALSE(lib.ErrorText().empty());
  EXPECT_FALSE(lib.Open(""));
  EXPECT_FALSE(lib.ErrorText().empty());
  EXPECT_FALSE(lib.Open(__FILE__));  // not a library
  EXPECT_FALSE(lib.ErrorText().empty());
}

// A bare file name means a file in the current folder, never a library that
// the system's search path happens to hold under that name.
TEST(SharedLibrary, BareNameIsNotSearchedInSystemFolders) {
  os::SharedLibrary lib;
  EXPECT_FALSE(lib.Open("libc.so.6"));
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(ORVELLO_TEST_PLUGIN).parent_path());
  const bool opened = lib.Open(std::filesystem::path(ORVELLO_TEST_PLUGIN).filename().string());
  std::filesystem::current_path(old);
  EXPECT_TRUE(opened) << lib.ErrorText();
  EXPECT_TRUE(lib.ErrorText().empty());
}
