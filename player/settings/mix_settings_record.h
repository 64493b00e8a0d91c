// The values of the player's mix and broadcasting settings (mix_settings.h
// reads and writes them); the type stands apart so that the player's state
// record can hold the running values, MixSettings.
#pragma once
#include <cstdint>
#include <string>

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

// The values a reader takes for keys missing from the file (all three sets
// come from the table of mix_settings_keys.h).
MixSettingsRecord MixSettingsKeyDefaults();
// The values a player started without program parameters holds before it reads the file.
MixSettingsRecord MixSettingsAtStartup();
// The values a player started with program parameters runs with (it never reads the file).
MixSettingsRecord MixSettingsWithParameters();
