/*
 * Holds the player's mix settings in one global record and fills it from the settings file. Three
 * default sets build on each other: the key defaults that each file read falls back to, the
 * startup record that MixSettings begins with (the key defaults with MixExplicit and StrictFormat
 * off), and a set with every mix-parameter flag on, a BPM range of 3 and no ignored songs.
 * ReadMixSettings opens the file, reads the player group and then the broadcasting group, and
 * closes it. SwitchBroadcastOff writes the flag to the file and to the record.
 */
#include "player/mix_settings.h"

#include <cmath>
#include <limits>

#include "common/app_folder.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"

// Starts from the startup values, so without a readable settings file MixExplicit and StrictFormat
// stay 0, while a file that lacks those two keys sets them to 1.
MixSettingsRecord MixSettings = MixSettingsAtStartup();

MixSettingsRecord MixSettingsKeyDefaults() {
  MixSettingsRecord r;
  r.MixBeats = 1;
  r.MixExplicit = 1;
  r.StrictFormat = 1;
  r.BeatFilter = 1;
  r.BpmRange = 2.0f;
  r.LastSongsToIgnore = 20;
  r.RadioPublic = 1;
  r.RadioBitrate = "192";
  return r;
}

MixSettingsRecord MixSettingsAtStartup() {
  MixSettingsRecord r = MixSettingsKeyDefaults();
  r.MixExplicit = 0;
  r.StrictFormat = 0;
  return r;
}

MixSettingsRecord MixSettingsWithParameters() {
  MixSettingsRecord r = MixSettingsAtStartup();
  r.MixBasses = 1;
  r.MixVocals = 1;
  r.MixMelodies = 1;
  r.MixMelodiesVocals = 1;
  r.BpmRange = 3.0f;
  r.LastSongsToIgnore = 0;
  return r;
}

// The path under the program folder, with its separators turned to backslashes.
std::string SettingsFilePath() { return AppFolder() + ToBackslashes("data/settings.txt"); }

namespace {

// A flag as stored: any nonzero number counts as set, so the byte holds 0 or 1.
std::uint8_t ReadFlag(std::string_view key, std::uint8_t default_value) {
  // Any stored nonzero value, such as 5 or -1, becomes 1.
  return os::ReadPreferenceLong(key, default_value) != 0 ? 1 : 0;
}

// A 32-bit float from the file's double, clamped so that a huge value becomes
// infinity instead of an out-of-range conversion.
float ReadFloat(std::string_view key, float default_value) {
  // The float maximum is about 3.4e38, so a stored 1e39 becomes +infinity and -1e39 becomes
  // -infinity. NaN and infinities go through the cast unchanged.
  const double d = os::ReadPreferenceDouble(key, default_value);
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace

void ReadMixSettings(std::string_view path) {
  // With no file, or a file that does not open, MixSettings keeps every value it had.
  if (!os::Exists(path)) return;
  if (!os::OpenPreferences(path)) return;
  // Each read below falls back to the key default, not to the record's current value.
  const MixSettingsRecord d = MixSettingsKeyDefaults();
  MixSettingsRecord& m = MixSettings;

  // The reads that follow look in the group chosen here until the next PreferenceGroup call, so
  // the player keys come before the switch to broadcasting.
  os::PreferenceGroup(kSettingsGroupPlayer);
  m.MixBasses = ReadFlag("MixBasses", d.MixBasses);
  m.MixVocals = ReadFlag("MixVocals", d.MixVocals);
  m.MixMelodies = ReadFlag("MixMelodies", d.MixMelodies);
  m.MixMelodiesVocals = ReadFlag("MixMelodiesVocals", d.MixMelodiesVocals);
  m.MixBeats = ReadFlag("MixBeats", d.MixBeats);
  m.MixExplicit = ReadFlag("MixExplicit", d.MixExplicit);
  m.StrictFormat = ReadFlag("StrictFormat", d.StrictFormat);
  // Shorten, LastSongsToIgnore, FirstSongBpm, JingleInterval and SortBPM are kept as the numbers
  // stored, with no reduction to 0 or 1.
  m.Shorten = os::ReadPreferenceLong("Shorten", d.Shorten);
  m.BeatFilter = ReadFlag("BeatFilter", d.BeatFilter);
  m.BpmRange = ReadFloat("BpmRange", d.BpmRange);
  m.SavePlaylist = ReadFlag("SavePlaylist", d.SavePlaylist);
  m.LastSongsToIgnore = os::ReadPreferenceLong("LastSongsToIgnore", d.LastSongsToIgnore);
  m.FirstSongBpm = os::ReadPreferenceLong("FirstSongBpm", d.FirstSongBpm);
  m.MixLabels = os::ReadPreferenceString("MixLabels", d.MixLabels);
  m.MixGenres = os::ReadPreferenceString("MixGenres", d.MixGenres);
  m.MixYears = os::ReadPreferenceString("MixYears", d.MixYears);
  m.MixArtists = os::ReadPreferenceString("MixArtists", d.MixArtists);
  m.MixCountries = os::ReadPreferenceString("MixCountries", d.MixCountries);
  m.MixSequence = os::ReadPreferenceString("MixSequence", d.MixSequence);
  m.MaxSongs = os::ReadPreferenceString("MaxSongs", d.MaxSongs);
  m.JingleInterval = os::ReadPreferenceLong("JingleInterval", d.JingleInterval);
  m.SortBPM = os::ReadPreferenceLong("SortBPM", d.SortBPM);
  m.Damp = ReadFlag("Damp", d.Damp);
  m.Broadcast = ReadFlag("Broadcast", d.Broadcast);

  os::PreferenceGroup(kSettingsGroupBroadcasting);
  m.RadioServer = os::ReadPreferenceString("RadioServer", d.RadioServer);
  m.RadioLogin = os::ReadPreferenceString("RadioLogin", d.RadioLogin);
  m.RadioName = os::ReadPreferenceString("RadioName", d.RadioName);
  m.RadioGenre = os::ReadPreferenceString("RadioGenre", d.RadioGenre);
  m.RadioDescription = os::ReadPreferenceString("RadioDescription", d.RadioDescription);
  m.RadioWebpage = os::ReadPreferenceString("RadioWebpage", d.RadioWebpage);
  m.RadioPublic = ReadFlag("RadioPublic", d.RadioPublic);
  m.RadioBitrate = os::ReadPreferenceString("RadioBitrate", d.RadioBitrate);
  m.RadioSongUpdateURL = os::ReadPreferenceString("RadioSongUpdateURL", d.RadioSongUpdateURL);

  os::ClosePreferences();
}

// Uses the settings file in the program folder.
void SwitchBroadcastOff() { SwitchBroadcastOff(SettingsFilePath()); }

void SwitchBroadcastOff(std::string_view path) {
  // Writes 0 under the player group's Broadcast key and also clears the flag in the record, so the
  // record matches the file without a new read.
  os::OpenPreferences(path);
  os::PreferenceGroup(kSettingsGroupPlayer);
  os::WritePreferenceLong("Broadcast", 0);
  MixSettings.Broadcast = 0;
  os::ClosePreferences();
}
