// The player's mix and broadcasting settings and their home, the groups
// "Player" and "Broadcasting" of data/settings.txt.
//
// MixSettings is written only on the GUI thread: at start-up, by
// ReadMixSettings, and by SwitchBroadcastOff; the mixing and render threads
// read it only while no writer runs (the settings window takes both decks out
// of the mixer before it reads the file back), so it needs no lock.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings_groups.h"

struct MixSettingsRecord {
  std::uint8_t MixBasses = 0;          // flags hold 0 or 1
  std::uint8_t MixVocals = 0;
  std::uint8_t MixMelodies = 0;
  std::uint8_t MixMelodiesVocals = 0;
  std::uint8_t MixBeats = 0;
  std::uint8_t MixExplicit = 0;
  std::uint8_t StrictFormat = 0;
  std::int32_t Shorten = 0;            // 0 Always, 1 Sometimes, 2 Never
  std::uint8_t BeatFilter = 0;
  float BpmRange = 0.0f;
  std::uint8_t SavePlaylist = 0;
  std::int32_t LastSongsToIgnore = 0;
  std::int32_t FirstSongBpm = 0;       // 0: none
  std::string MixLabels;
  std::string MixGenres;
  std::string MixYears;
  std::string MixArtists;
  std::string MixCountries;
  std::string MixSequence;             // comma list of song ids
  std::string MaxSongs;                // empty: unlimited
  std::int32_t JingleInterval = 0;
  std::int32_t SortBPM = 0;            // 0 Random, 1 Ascending, 2 Descending BPM
  std::uint8_t Damp = 0;
  std::uint8_t Broadcast = 0;
  std::string RadioServer;
  std::string RadioLogin;
  std::string RadioName;
  std::string RadioGenre;
  std::string RadioDescription;
  std::string RadioWebpage;
  std::uint8_t RadioPublic = 0;
  std::string RadioBitrate;
  std::string RadioSongUpdateURL;

  bool operator==(const MixSettingsRecord&) const = default;
};

extern MixSettingsRecord MixSettings;

// The values a reader takes for keys missing from the file (all three sets
// come from the table of mix_settings_keys.h).
MixSettingsRecord MixSettingsKeyDefaults();
// The values a player started without program parameters holds before it reads the file.
MixSettingsRecord MixSettingsAtStartup();
// The values a player started with program parameters runs with (it never reads the file).
MixSettingsRecord MixSettingsWithParameters();

// The keys of the two player groups as the settings window writes them, in
// its order, which is the order they take in a file that lacks the group
// (from the table of mix_settings_keys.h). The BPM order is read as "SortBPM"
// and written as "SortBpm"; keys compare without regard to letter case, so
// both name the same setting.
extern const std::array<std::string_view, 24> kPlayerKeyWriteOrder;
extern const std::array<std::string_view, 9> kBroadcastingKeyWriteOrder;

// SettingsFilePath: the program folder's "data\settings.txt".
std::string SettingsFilePath();

// ReadMixSettings: when a file exists at `path`, every key of the groups
// "Player" and "Broadcasting" into MixSettings, a missing key taking its value
// from MixSettingsKeyDefaults (an empty or non-numeric value reads as 0).
// When no file exists there, MixSettings keeps its values.
void ReadMixSettings(std::string_view path);

// SwitchBroadcastOff: writes Broadcast = 0 into the group "Player" of the
// settings file (rewriting it when it exists) and sets MixSettings.Broadcast
// to 0. Called when the broadcast encoder or the server connection fails.
// The form with a path addresses another file in the same way.
void SwitchBroadcastOff();
void SwitchBroadcastOff(std::string_view path);
