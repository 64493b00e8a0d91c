// The generator as a whole: the same seed gives the same collection, an
// existing collection is never overwritten unasked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "demo_test_support.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "tools/demo_collection/song_plan.h"

namespace {

namespace fs = std::filesystem;

// FilesBelow: every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& system_folder) {
  std::map<std::string, std::string> files;
  const fs::path root = os::NativePath(system_folder);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

std::vector<std::vector<std::string>> Texts(const std::string& db, const std::string& sql) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : demo_test::ReadRows(db, sql)) out.push_back(r.text);
  return out;
}

TEST(DemoCollection, SameSeedGivesTheSameCollection) {
  const auto options = demo_test::ShortOptions(3, 9, true);
  const demo::DemoCollection a = demo_test::Generate("same-a", options);
  const demo::DemoCollection b = demo_test::Generate("same-b", options);
  for (const char* sql : {"SELECT * FROM music ORDER BY id"}) {
    EXPECT_EQ(Texts(a.data_folder + "database.sqlite", sql), Texts(b.data_folder + "database.sqlite", sql));
  }
  EXPECT_EQ(Texts(a.data_folder + "jingles.sqlite", "SELECT * FROM jingles ORDER BY id"),
            Texts(b.data_folder + "jingles.sqlite", "SELECT * FROM jingles ORDER BY id"));
  const auto files_a = FilesBelow(a.roots.music + "..\\");
  const auto files_b = FilesBelow(b.roots.music + "..\\");
  EXPECT_EQ(files_a.size(), files_b.size());
  for (const auto& [name, bytes] : files_a) {
    const auto it = files_b.find(name);
    ASSERT_NE(it, files_b.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }

  const demo::DemoCollection other = demo_test::Generate("same-other", demo_test::ShortOptions(3, 10, true));
  EXPECT_NE(Texts(a.data_folder + "database.sqlite", "SELECT artist, title, bpm FROM music"),
            Texts(other.data_folder + "database.sqlite", "SELECT artist, title, bpm FROM music"));
}

TEST(DemoCollection, KeepsAnExistingCollectionUnlessToldToReplaceIt) {
  auto options = demo_test::ShortOptions(1, 11, false);
  options.out_folder = demo_test::ScratchFolder("existing");
  demo::DemoCollection c;
  std::string error;
  ASSERT_TRUE(demo::GenerateDemoCollection(options, c, error)) << error;
  const auto before = os::ReadWholeFile(c.data_folder + "database.sqlite");
  ASSERT_TRUE(before.has_value());

  options.seed = 12;
  EXPECT_FALSE(demo::GenerateDemoCollection(options, c, error));
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  EXPECT_EQ(os::ReadWholeFile(c.data_folder + "database.sqlite"), before);

  options.replace = true;
  ASSERT_TRUE(demo::GenerateDemoCollection(options, c, error)) << error;
  EXPECT_NE(os::ReadWholeFile(c.data_folder + "database.sqlite"), before);
  EXPECT_EQ(demo_test::ReadRows(c.data_folder + "database.sqlite", "SELECT id FROM music").size(), 1u);
}

TEST(DemoCollection, FailsCleanlyWhereNothingCanBeWritten) {
  const std::string folder = demo_test::ScratchFolder("blocked");
  std::ofstream(folder + "/file") << "x";
  auto options = demo_test::ShortOptions(1, 1, false);
  options.out_folder = folder + "/file/inside";
  demo::DemoCollection c;
  std::string error;
  EXPECT_FALSE(demo::GenerateDemoCollection(options, c, error));
  EXPECT_FALSE(error.empty());
  options.out_folder.clear();
  EXPECT_FALSE(demo::GenerateDemoCollection(options, c, error));
}

}  // namespace
