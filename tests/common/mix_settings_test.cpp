/*
 * Tests how the global MixSettings record is filled from a settings file with [Player] and
 * [Broadcasting] groups, and how SwitchBroadcastOff edits that file. Three built-in records take
 * part: key defaults for keys the file leaves out, start-up values, and start-up values with the
 * mix parameters set. ReadMixSettings matches group and key names without regard to case and reads
 * numbers by their leading digits. Without a byte-order mark it takes the text as Latin-1 and
 * converts it to UTF-8. Reading never changes the file. The two key write-order lists name all 33
 * keys once each.
 */
#include "player/settings/mix_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "common/app_folder.h"
#include "scratch_folder.h"

namespace {

// The UTF-8 byte-order mark.
const std::string kBom = "\xEF\xBB\xBF";

class MixSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // native_ is used to write and check the file, path_ is the backslash form passed to the code
    // under test.
    native_ = ScratchFolder() + "settings.txt";
    path_ = ToBackslashes(native_);
  }
  std::string native_;
  std::string path_;
};

}  // namespace

TEST(MixSettingsColumns, StartupValuesDifferFromKeyDefaults) {
  const MixSettingsRecord keys = MixSettingsKeyDefaults();
  EXPECT_EQ(keys.MixExplicit, 1);
  EXPECT_EQ(keys.StrictFormat, 1);
  const MixSettingsRecord start = MixSettingsAtStartup();
  EXPECT_EQ(start.MixExplicit, 0);
  EXPECT_EQ(start.StrictFormat, 0);
  MixSettingsRecord rest = start;
  rest.MixExplicit = keys.MixExplicit;
  rest.StrictFormat = keys.StrictFormat;
  // Only the two flags separate the start-up record from the key defaults.
  EXPECT_EQ(rest, keys);  // and nothing else differs

  const MixSettingsRecord params = MixSettingsWithParameters();
  MixSettingsRecord expected = start;
  // The parameter record is the start-up record with the four mix flags set, a BPM range of 3 and
  // no songs ignored.
  expected.MixBasses = expected.MixVocals = expected.MixMelodies = expected.MixMelodiesVocals = 1;
  expected.BpmRange = 3.0f;
  expected.LastSongsToIgnore = 0;
  EXPECT_EQ(params, expected);
  EXPECT_EQ(params.MixBeats, 1);
  EXPECT_EQ(params.BeatFilter, 1);
  EXPECT_EQ(params.RadioBitrate, "192");
  EXPECT_EQ(params.RadioPublic, 1);
}

TEST(MixSettingsColumns, SettingsFileInTheProgramFolder) {
  EXPECT_EQ(SettingsFilePath(), AppFolder() + "data\\settings.txt");
}

TEST_F(MixSettingsFile, ReadTable) {
  struct Case {
    std::string bytes;
    // Each case applies its changes to a copy of the key defaults to build the expected record.
    std::function<void(MixSettingsRecord&)> expect;  // changes from the key defaults
  };
  // Values read from their start: "2,5" gives 2, while an empty or non-numeric value gives 0.
  // Overflow saturates, and any nonzero number sets a flag to 1. Trailing spaces are cut from text
  // values. Broadcasting keys are read only inside their own group, and a Latin-1 é (0xE9) becomes
  // UTF-8 C3 A9.
  const Case cases[] = {
      // Only the mark and a line end: the defaults for missing keys, not the start-up values.
      {kBom + "\r\n", [](MixSettingsRecord&) {}},
      {kBom + "\r\n[player]\r\nmixbasses = 1\r\nSORTBPM = 2\r\n",
       [](MixSettingsRecord& m) { m.MixBasses = 1; m.SortBPM = 2; }},
      {"[Player]\r\nSortBpm = 1\r\n", [](MixSettingsRecord& m) { m.SortBPM = 1; }},
      {"[Player]\r\nBpmRange = 2,5\r\nLastSongsToIgnore =\r\n",
       [](MixSettingsRecord& m) { m.BpmRange = 2.0f; m.LastSongsToIgnore = 0; }},
      {"[Player]\r\nMixBeats = yes\r\nBeatFilter = \r\nMixExplicit = 0\r\n",
       [](MixSettingsRecord& m) { m.MixBeats = 0; m.BeatFilter = 0; m.MixExplicit = 0; }},
      {"[Player]\r\nBpmRange = 1e99\r\nFirstSongBpm = 99999999999\r\n",
       [](MixSettingsRecord& m) {
         // 1e99 is larger than any float, so it is stored as infinity.
         m.BpmRange = std::numeric_limits<float>::infinity();
         // 99999999999 is saturated to the 32-bit maximum.
         m.FirstSongBpm = std::numeric_limits<std::int32_t>::max();
       }},
      {"[Player]\r\nDamp = 2\r\nBroadcast = -1\r\n",  // any nonzero number sets a flag
       [](MixSettingsRecord& m) { m.Damp = 1; m.Broadcast = 1; }},
      // Broadcasting keys only count in their own group.
      {"[Player]\r\nRadioBitrate = 64\r\n[Broadcasting]\r\nRadioPublic = 0\r\nRadioServer = h:8000/m \r\n",
       [](MixSettingsRecord& m) { m.RadioPublic = 0; m.RadioServer = "h:8000/m"; }},
      // Latin-1 without the mark.
      {"[Broadcasting]\r\nRadioName = Caf\xE9\r\n", [](MixSettingsRecord& m) { m.RadioName = "Caf\xC3\xA9"; }},
  };
  for (const auto& c : cases) {
    WriteBytes(native_, c.bytes);
    // Starting from the start-up values shows that a missing key takes its key default, not a
    // value left from the start.
    MixSettings = MixSettingsAtStartup();
    ReadMixSettings(path_);
    MixSettingsRecord expected = MixSettingsKeyDefaults();
    c.expect(expected);
    EXPECT_EQ(MixSettings, expected) << c.bytes;
    EXPECT_EQ(ReadBytes(native_), c.bytes) << "reading must not rewrite";
  }
}

TEST_F(MixSettingsFile, EveryKeyIsRead) {
  std::string bytes = kBom + "\r\n[Player]\r\n";
  // Each Player key is written with 1 and each Broadcasting key with 0, so a key read from the
  // wrong group or not read at all shows as a mismatch below.
  for (auto key : kPlayerKeyWriteOrder) bytes += std::string(key) + " = 1\r\n";
  bytes += "[Broadcasting]\r\n";
  for (auto key : kBroadcastingKeyWriteOrder) bytes += std::string(key) + " = 0\r\n";
  WriteBytes(native_, bytes);
  // A value-initialised record, so each field checked below can only get its value from the file.
  MixSettings = MixSettingsRecord{};
  ReadMixSettings(path_);
  const MixSettingsRecord& m = MixSettings;
  for (auto v : {m.MixBasses, m.MixVocals, m.MixMelodies, m.MixMelodiesVocals, m.MixBeats, m.MixExplicit,
                 m.StrictFormat, m.BeatFilter, m.SavePlaylist, m.Damp, m.Broadcast})
    EXPECT_EQ(v, 1);
  for (auto v : {m.Shorten, m.LastSongsToIgnore, m.FirstSongBpm, m.JingleInterval, m.SortBPM}) EXPECT_EQ(v, 1);
  EXPECT_EQ(m.BpmRange, 1.0f);
  for (const auto* s : {&m.MixLabels, &m.MixGenres, &m.MixYears, &m.MixArtists, &m.MixCountries, &m.MixSequence,
                        &m.MaxSongs})
    EXPECT_EQ(*s, "1");
  for (const auto* s : {&m.RadioServer, &m.RadioLogin, &m.RadioName, &m.RadioGenre, &m.RadioDescription,
                        &m.RadioWebpage, &m.RadioBitrate, &m.RadioSongUpdateURL})
    EXPECT_EQ(*s, "0");
  EXPECT_EQ(m.RadioPublic, 0);
}

TEST_F(MixSettingsFile, MissingFileKeepsTheRecord) {
  MixSettingsRecord before = MixSettingsWithParameters();
  before.RadioName = "kept";
  MixSettings = before;
  // With no file the record keeps all its fields, and no file is created.
  ReadMixSettings(path_);
  EXPECT_EQ(MixSettings, before);
  EXPECT_FALSE(std::filesystem::exists(native_));
}

TEST_F(MixSettingsFile, SwitchBroadcastOffRewritesOnlyThatKey) {
  const std::string before =
      "; hand-written\r\n"
      "[Collection]\r\n"
      "LastItem = 7\r\n"
      "\r\n"
      "[Player]\r\n"
      "Broadcast = 1\r\n"
      "SortBPM = 2\r\n"
      "[Broadcasting]\r\n"
      "RadioLogin = source:secret\r\n";
  WriteBytes(native_, before);
  MixSettings.Broadcast = 1;
  SwitchBroadcastOff(path_);
  EXPECT_EQ(MixSettings.Broadcast, 0);
  // The mark and a blank line are put at the start, and the blank line inside the file is dropped.
  // Every other line keeps its bytes; only the Broadcast value changes.
  EXPECT_EQ(ReadBytes(native_), kBom +
                                    "\r\n"
                                    "; hand-written\r\n"
                                    "[Collection]\r\n"
                                    "LastItem = 7\r\n"
                                    "[Player]\r\n"
                                    "Broadcast = 0\r\n"
                                    "SortBPM = 2\r\n"
                                    "[Broadcasting]\r\n"
                                    "RadioLogin = source:secret\r\n");
  struct stat st{};
  ASSERT_EQ(::stat(native_.c_str(), &st), 0);
  // The rewritten file can be read and written only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file without the group gets it at its end.
  WriteBytes(native_, kBom + "\r\n[Jingles]\r\nLastOpenedFile = a.wav\r\n");
  SwitchBroadcastOff(path_);
  // A file without a [Player] group gets the group and the key added at its end.
  EXPECT_EQ(ReadBytes(native_), kBom + "\r\n[Jingles]\r\nLastOpenedFile = a.wav\r\n[Player]\r\nBroadcast = 0\r\n");
}

TEST_F(MixSettingsFile, SwitchBroadcastOffWithoutFileOnlyClearsTheField) {
  MixSettings.Broadcast = 1;
  // With no file the field is still cleared, and no file is created.
  SwitchBroadcastOff(path_);
  EXPECT_EQ(MixSettings.Broadcast, 0);
  EXPECT_FALSE(std::filesystem::exists(native_));
}

TEST(MixSettingsKeys, WriteOrderNamesEveryField) {
  // Each key of the two groups once, the BPM order spelled "SortBpm".
  std::set<std::string> seen;
  for (auto k : kPlayerKeyWriteOrder) EXPECT_TRUE(seen.insert(std::string(k)).second) << k;
  for (auto k : kBroadcastingKeyWriteOrder) EXPECT_TRUE(seen.insert(std::string(k)).second) << k;
  // The 33 keys of both lists are all different, so no key is written twice.
  EXPECT_EQ(seen.size(), 33u);
  EXPECT_TRUE(seen.count("SortBpm"));
  EXPECT_EQ(kPlayerKeyWriteOrder.front(), "LastSongsToIgnore");
  EXPECT_EQ(kPlayerKeyWriteOrder.back(), "Shorten");
  EXPECT_EQ(kBroadcastingKeyWriteOrder.back(), "RadioPublic");
}
