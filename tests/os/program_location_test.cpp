/*
 * Checks where the program reports its own folder and the current folder, comparing each with the
 * resolved path that the filesystem library gives for the same folder.
 */
#include "platform/os/program_location.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_folder.h"

namespace fs = std::filesystem;

TEST(ProgramLocation, ExecutableFolderIsTheTestProgramsFolder) {
  // Test programs are built into <build>/tests/, beside the program folder <build>/bin/.
  const fs::path expected = fs::canonical(fs::path(ORVELLO_BIN_DIR).parent_path() / "tests");
  const std::string got = os::ExecutableFolder();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), '/');
  // With its trailing slash, parent_path of the result is the folder itself, not its parent, so
  // this compares the whole folder with <build>/tests.
  EXPECT_EQ(fs::path(got).parent_path(), expected);
}

TEST(ProgramLocation, CurrentFolderFollowsChdir) {
  const std::string dir = TestFolder();
  const auto old = fs::current_path();
  fs::current_path(dir);
  const std::string got = os::CurrentFolder();
  fs::current_path("/");
  const std::string root = os::CurrentFolder();
  // The old folder comes back before any check runs, so a failing expectation cannot leave later
  // tests in the root folder.
  fs::current_path(old);
  EXPECT_EQ(got, fs::canonical(dir).string());
  EXPECT_EQ(root, "/");
}
