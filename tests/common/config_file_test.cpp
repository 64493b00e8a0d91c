/*
 * Tests how a file of "Key: value" lines sets the path settings held in the global PathConfig, and
 * checks the helpers the reader relies on: ToBackslashes, AppFolder and ParseConfigPathValue. The
 * fixture gives each test an empty folder and puts PathConfig back to its start values. A test
 * then writes bytes, calls ReadOrCreateConfig with the path in backslash form, and compares the
 * four fields. The start values are "\" for MusicPath, JinglesPath and SleevesPath, and the
 * program folder plus "data\" for WwwPath. Reading never rewrites an existing file, and no failure
 * to read or create a file changes a field.
 */
#include "common/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/app_folder.h"
#include "scratch_folder.h"

namespace {

// The exact bytes written when the file is missing, with CRLF line ends. Each key line holds a
// backslash value, so reading the file back gives "\" for the first three paths and "\var\www\"
// for WwwPath once the trailing separator is added.
const char kTemplate[] =
    "#   This is the configuration file for\r\n"
    "#   'Orvello Player', 'Orvello Collection'\r\n"
    "#   and 'Orvello Jingles'\r\n"
    " \r\n"
    "#   Documentation: https://orvello.org/manual/\r\n"
    "#   Support: support@orvello.org\r\n"
    " \r\n"
    "#   Lines with # are ignored.\r\n"
    " \r\n"
    " \r\n"
    "#   MusicPath: [path]\r\n"
    "#   Required setting. The root path of your music files\r\n"
    "MusicPath: \\\r\n"
    " \r\n"
    "#   JinglesPath: [path]\r\n"
    "#   The root path of your jingle files\r\n"
    "JinglesPath: \\\r\n"
    " \r\n"
    "#   SleevesPath: [path]\r\n"
    "#   The root path of your sleeve files\r\n"
    "SleevesPath: \\\r\n"
    " \r\n"
    "#   WwwPath: [path]\r\n"
    "#   The path of your website directory (localhost)\r\n"
    "#   In this directory the file now_playing.xml will be saved\r\n"
    "#   which you can use to show on your site which song is played\r\n"
    "WwwPath: \\var\\www\r\n";

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchFolder();
    // PathConfig is global and shared by every test, so each test must start from the start
    // values.
    ResetPathConfig();
  }
  // Reads `bytes` as a configuration file through the system path form.
  void Read(const std::string& bytes) {
    WriteBytes(dir_ + "config.txt", bytes);
    // The file is written through the native path, but the reader gets the backslash form and must
    // still reach the same file.
    ReadOrCreateConfig(ToBackslashes(dir_ + "config.txt"));
  }
  std::string dir_;
};

}  // namespace

TEST(AppFolder, FolderOfTheProgramInSystemForm) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  // The folder of the running executable, with backslashes and one trailing backslash.
  EXPECT_EQ(AppFolder(), ToBackslashes(exe) + "\\");
}

TEST(ToBackslashes, EverySlash) {
  EXPECT_EQ(ToBackslashes("data/config.txt"), "data\\config.txt");
  EXPECT_EQ(ToBackslashes("/"), "\\");
  // Each slash is replaced on its own, so a doubled slash stays doubled.
  EXPECT_EQ(ToBackslashes("a\\b//c"), "a\\b\\\\c");
  EXPECT_EQ(ToBackslashes(""), "");
}

TEST(ParseConfigPathValue, Table) {
  // The value starts right after the key, is trimmed of spaces at both ends, turns slashes into
  // backslashes and ends in exactly one backslash. For example, "/home/me/Music/" and
  // "/home/me/Music" both give "\home\me\Music\", and an empty value gives "\".
  struct Case { const char* key; const char* line; const char* out; } cases[] = {
      {"MusicPath:", "MusicPath: /home/me/Music", "\\home\\me\\Music\\"},
      {"MusicPath:", "MusicPath: /home/me/Music/", "\\home\\me\\Music\\"},
      {"MusicPath:", "MusicPath: \\srv\\music\\", "\\srv\\music\\"},
      {"MusicPath:", "MusicPath:", "\\"},
      {"MusicPath:", "MusicPath:    ", "\\"},
      {"WwwPath:", "WwwPath:   /var/my www  ", "\\var\\my www\\"},
      {"JinglesPath:", "JinglesPath:\t/j", "\t\\j\\"},  // tabs are not trimmed
      {"MusicPath:", "Music", "\\"},                     // shorter than the key
  };
  for (const auto& c : cases) EXPECT_EQ(ParseConfigPathValue(c.key, c.line), c.out) << c.line;
}

TEST_F(ConfigFile, MissingFileGetsTheTemplateAndStartValuesStay) {
  const std::string path = dir_ + "data/config.txt";
  std::filesystem::create_directories(dir_ + "data");
  // The call that creates the template does not read it, so the start values stay, including
  // WwwPath.
  ReadOrCreateConfig(ToBackslashes(path));
  EXPECT_EQ(ReadBytes(path), kTemplate);
  EXPECT_EQ(PathConfig.MusicPath, "\\");
  EXPECT_EQ(PathConfig.SleevesPath, "\\");
  EXPECT_EQ(PathConfig.JinglesPath, "\\");
  EXPECT_EQ(PathConfig.WwwPath, AppFolder() + "data\\");

  // The template reads back as the values it names.
  ReadOrCreateConfig(ToBackslashes(path));
  EXPECT_EQ(PathConfig.MusicPath, "\\");
  EXPECT_EQ(PathConfig.WwwPath, "\\var\\www\\");
  EXPECT_EQ(ReadBytes(path), kTemplate);  // reading never rewrites
}

TEST_F(ConfigFile, Lines) {
  struct Case {
    const char* bytes;
    const char* music;
    const char* jingles;
    const char* sleeves;
    const char* www;
  };
  const std::string start_www = AppFolder() + "data\\";
  // A null www means the start value is kept. Keys are case-sensitive and need the colon right
  // after them. The last of two lines with the same key wins. A lone CR ends a line, and a leading
  // byte-order mark is skipped. A line holds only one key, so a second key on it becomes part of
  // the value.
  const Case cases[] = {
      {"", "\\", "\\", "\\", nullptr},
      {"MusicPath: /home/me/Music\r\n", "\\home\\me\\Music\\", "\\", "\\", nullptr},
      {"   MusicPath:   /a b/c   \n", "\\a b\\c\\", "\\", "\\", nullptr},
      {"   # MusicPath: /x\r\n", "\\", "\\", "\\", nullptr},
      {"musicpath: /x\r\nMusicPath : /y\r\n", "\\", "\\", "\\", nullptr},
      {"MusicPath: /a\r\nMusicPath: /b\r\n", "\\b\\", "\\", "\\", nullptr},
      {"MusicPath: /m WwwPath: /w\r\n", "\\m WwwPath: \\w\\", "\\", "\\", nullptr},
      {"MusicPath: /m\rJinglesPath: /j\rSleevesPath: /s\rWwwPath: /w", "\\m\\", "\\j\\", "\\s\\", "\\w\\"},
      {"\xEF\xBB\xBFMusicPath: /bom\r\n", "\\bom\\", "\\", "\\", nullptr},  // byte-order mark skipped
      {"MusicPath:\r\n", "\\", "\\", "\\", nullptr},
      {"no key here\r\nJinglesPath: /j/\r\n", "\\", "\\j\\", "\\", nullptr},
      // A tab is not trimmed: the key is found, and the value starts key.size()
      // characters into the line, one character early.
      {"\tMusicPath: /t\n", ": \\t\\", "\\", "\\", nullptr},
  };
  for (const auto& c : cases) {
    // A key the bytes do not name keeps whatever it held, so each case must start again from the
    // start values.
    ResetPathConfig();
    Read(c.bytes);
    EXPECT_EQ(PathConfig.MusicPath, c.music) << c.bytes;
    EXPECT_EQ(PathConfig.JinglesPath, c.jingles) << c.bytes;
    EXPECT_EQ(PathConfig.SleevesPath, c.sleeves) << c.bytes;
    EXPECT_EQ(PathConfig.WwwPath, c.www ? std::string(c.www) : start_www) << c.bytes;
  }
}

TEST_F(ConfigFile, UnreadableEntryKeepsStartValuesAndIsLeftAlone) {
  // A folder where the file should be cannot be read or replaced: the fields stay as they were and
  // the folder is not removed.
  std::filesystem::create_directories(dir_ + "config.txt");  // a folder in the way
  ReadOrCreateConfig(ToBackslashes(dir_ + "config.txt"));
  EXPECT_EQ(PathConfig.MusicPath, "\\");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "config.txt"));
}

TEST_F(ConfigFile, UncreatableFileWritesNothing) {
  // The reader does not create a missing parent folder.
  ReadOrCreateConfig(ToBackslashes(dir_ + "no such folder/config.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "no such folder"));
  EXPECT_EQ(PathConfig.MusicPath, "\\");
  EXPECT_EQ(PathConfig.WwwPath, AppFolder() + "data\\");
}

TEST_F(ConfigFile, UnwritableFolderWritesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  std::filesystem::create_directories(dir_ + "ro");
  // The folder can be read but not written, so the template cannot be created in it.
  std::filesystem::permissions(dir_ + "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ReadOrCreateConfig(ToBackslashes(dir_ + "ro/config.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "ro/config.txt"));
  EXPECT_EQ(PathConfig.MusicPath, "\\");
  // Gives write permission back so the scratch folder and its contents can be removed later.
  std::filesystem::permissions(dir_ + "ro", std::filesystem::perms::owner_all);
}
