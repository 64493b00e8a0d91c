#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "platform/os/native_path.h"
#include "tests/support/pipe_watch.h"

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

// A named pipe in a library's place is refused; the loader would wait for
// ever for a program to write into it.
TEST(SharedLibrary, ANamedPipeIsRefusedWithoutWaiting) {
  const std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "os" /
                                    ("SharedLibrary.pipe." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path pipe = dir / "bass.dll";
  ASSERT_TRUE(test_support::MakePipe(pipe));
  os::SharedLibrary lib;
  bool opened = true;
  EXPECT_TRUE(test_support::EndsWithoutThePipe(pipe, [&] { opened = lib.Open(os::SystemPath(pipe.string())); }));
  EXPECT_FALSE(opened);
  EXPECT_NE(lib.ErrorText().find("not a regular file"), std::string::npos) << lib.ErrorText();
  std::filesystem::remove_all(dir);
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
