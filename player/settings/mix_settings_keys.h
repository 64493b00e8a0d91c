// The keys of the player's groups of data/settings.txt, one entry per field of
// MixSettingsRecord: its group and key, its values when the key is missing,
// at start-up and with program parameters, and the control of the "New mix"
// window that shows it and from which Apply writes it. Reading, writing, the
// three sets of values, the window's filling and its default settings all go
// through this table.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/settings_groups.h"
#include "platform/os/prefs_file.h"
#include "player/settings/mix_settings_record.h"
#include "player/settings/settings_controls.h"

// The field of MixSettingsRecord a key is read into: a flag (one byte, 0 or
// 1), an integer, a float or a text.
using MixSettingField = std::variant<std::uint8_t MixSettingsRecord::*, std::int32_t MixSettingsRecord::*,
                                     float MixSettingsRecord::*, std::string MixSettingsRecord::*>;

// MixSettingValues: a setting's value when its key is missing from the file,
// at start-up without and with program parameters. A text setting has one
// text for all three.
struct MixSettingValues {
  constexpr MixSettingValues() = default;
  constexpr MixSettingValues(double missing, double startup, double withParameters)
      : missing(missing), startup(startup), withParameters(withParameters) {}
  constexpr explicit MixSettingValues(std::string_view text) : text(text) {}
  double missing = 0;
  double startup = 0;
  double withParameters = 0;
  std::string_view text;
};

// SettingControl: how the window's control shows a setting and what Apply
// writes from it.
enum class SettingControl {
  kBox,           // check box, on for 1; Apply writes 0 or 1
  kNumberField,   // field showing the number; Apply writes the number of its trimmed text
  kNumberText,    // field showing the number; Apply writes its trimmed text as it stands
  kTrimmedField,  // field showing the text; Apply writes it trimmed
  kField,         // field showing the text; Apply writes it as it stands
  kTextList,      // list showing the text; Apply writes its text
  kIndexList,     // list whose items stand for 0, 1, 2...; Apply writes the index, nothing for another text
  kBpmDistance,   // the BPM distance list: the item of the value's number; Apply writes its number as a float
  kFirstSongBpm,  // field, empty for 0, else two decimals; Apply writes its number with "Random" on, else 0
  kSongIds,       // the song ID field and the "Random" / "Song ID's" pair; Apply writes it trimmed or empty
};

struct MixSettingKey {
  std::string_view group;
  std::string_view key;  // as read; keys compare without regard to letter case
  MixSettingField field;
  MixSettingValues values;
  int control;  // SettingsGadget
  SettingControl shown;
  std::span<const std::string_view> items = {};  // a list's items, in order
  std::string_view writtenAs = {};                // the key as Apply writes it, when it differs

  constexpr std::string_view WrittenKey() const { return writtenAs.empty() ? key : writtenAs; }
};

inline constexpr std::string_view kBpmDistanceItems[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"};
inline constexpr std::string_view kSortBpmItems[] = {"Random BPM", "Ascending BPM", "Descending BPM"};
inline constexpr std::string_view kShortenItems[] = {"Always", "Sometimes", "Never"};
inline constexpr std::string_view kBitrateItems[] = {"96", "128", "160", "192", "256", "320 Kbps"};

// The keys in the order Apply writes them, which is the order they take in a
// file that lacks their group: the group "Player", then "Broadcasting".
inline constexpr std::array<MixSettingKey, 33> kMixSettingKeys = [] {
  using R = MixSettingsRecord;
  using C = SettingControl;
  constexpr std::string_view P = kSettingsGroupPlayer;
  constexpr std::string_view B = kSettingsGroupBroadcasting;
  return std::array<MixSettingKey, 33>{{
      {P, "LastSongsToIgnore", &R::LastSongsToIgnore, {20, 20, 0}, kSetRepeat, C::kNumberField},
      {P, "MixBasses", &R::MixBasses, {0, 0, 1}, kSetMixBasses, C::kBox},
      {P, "MixBeats", &R::MixBeats, {1, 1, 1}, kSetMixBeats, C::kBox},
      {P, "MixVocals", &R::MixVocals, {0, 0, 1}, kSetMixVocals, C::kBox},
      {P, "MixMelodies", &R::MixMelodies, {0, 0, 1}, kSetMixMelodies, C::kBox},
      {P, "MixMelodiesVocals", &R::MixMelodiesVocals, {0, 0, 1}, kSetMixMelodiesVocals, C::kBox},
      {P, "MixExplicit", &R::MixExplicit, {1, 0, 0}, kSetMixExplicit, C::kBox},
      {P, "StrictFormat", &R::StrictFormat, {1, 0, 0}, kSetStrictFormat, C::kBox},
      {P, "SavePlaylist", &R::SavePlaylist, {0, 0, 0}, kSetSavePlaylist, C::kBox},
      {P, "BeatFilter", &R::BeatFilter, {1, 1, 1}, kSetBeatFilter, C::kBox},
      {P, "Damp", &R::Damp, {0, 0, 0}, kSetDamp, C::kBox},
      {P, "Broadcast", &R::Broadcast, {0, 0, 0}, kSetBroadcast, C::kBox},
      {P, "BpmRange", &R::BpmRange, {2, 2, 3}, kSetBpmRange, C::kBpmDistance, kBpmDistanceItems},
      {P, "JingleInterval", &R::JingleInterval, {0, 0, 0}, kSetJingleInterval, C::kNumberText},
      {P, "MixCountries", &R::MixCountries, {}, kSetCountries, C::kTrimmedField},
      {P, "MixYears", &R::MixYears, {}, kSetYears, C::kField},
      {P, "MixGenres", &R::MixGenres, {}, kSetGenres, C::kField},
      {P, "MixArtists", &R::MixArtists, {}, kSetArtists, C::kField},
      {P, "MixLabels", &R::MixLabels, {}, kSetLabels, C::kField},
      {P, "MaxSongs", &R::MaxSongs, {}, kSetMaxSongs, C::kTrimmedField},
      {P, "FirstSongBpm", &R::FirstSongBpm, {0, 0, 0}, kSetFirstBpm, C::kFirstSongBpm},
      {P, "MixSequence", &R::MixSequence, {}, kSetSongIds, C::kSongIds},
      {P, "SortBPM", &R::SortBPM, {0, 0, 0}, kSetSortBpm, C::kIndexList, kSortBpmItems, "SortBpm"},
      {P, "Shorten", &R::Shorten, {0, 0, 0}, kSetShorten, C::kIndexList, kShortenItems},
      {B, "RadioServer", &R::RadioServer, {}, kSetServer, C::kTrimmedField},
      {B, "RadioLogin", &R::RadioLogin, {}, kSetLogin, C::kTrimmedField},
      {B, "RadioName", &R::RadioName, {}, kSetStation, C::kTrimmedField},
      {B, "RadioWebpage", &R::RadioWebpage, {}, kSetWebpage, C::kTrimmedField},
      {B, "RadioDescription", &R::RadioDescription, {}, kSetDescription, C::kTrimmedField},
      {B, "RadioGenre", &R::RadioGenre, {}, kSetGenre, C::kTrimmedField},
      {B, "RadioBitrate", &R::RadioBitrate, MixSettingValues("192"), kSetBitrate, C::kTextList, kBitrateItems},
      {B, "RadioSongUpdateURL", &R::RadioSongUpdateURL, {}, kSetSongUpdate, C::kTrimmedField},
      {B, "RadioPublic", &R::RadioPublic, {1, 1, 1}, kSetPublic, C::kBox},
  }};
}();

// ForEachKeyInItsGroup: `visit` for every key in the table's order, its group
// selected first in the open preferences file.
template <typename Visit>
void ForEachKeyInItsGroup(Visit visit) {
  std::string_view group;
  for (const MixSettingKey& k : kMixSettingKeys) {
    if (k.group != group) {
      group = k.group;
      os::PreferenceGroup(group);
    }
    visit(k);
  }
}

// FitsItsField: whether the control of `k` shows a field of its type.
constexpr bool FitsItsField(const MixSettingKey& k) {
  switch (k.shown) {
    case SettingControl::kBox:
      return std::holds_alternative<std::uint8_t MixSettingsRecord::*>(k.field);
    case SettingControl::kNumberField:
    case SettingControl::kNumberText:
    case SettingControl::kFirstSongBpm:
      return std::holds_alternative<std::int32_t MixSettingsRecord::*>(k.field);
    case SettingControl::kIndexList:
      return std::holds_alternative<std::int32_t MixSettingsRecord::*>(k.field) && !k.items.empty();
    case SettingControl::kBpmDistance:
      return std::holds_alternative<float MixSettingsRecord::*>(k.field) && !k.items.empty();
    case SettingControl::kTextList:
      return std::holds_alternative<std::string MixSettingsRecord::*>(k.field) && !k.items.empty();
    case SettingControl::kTrimmedField:
    case SettingControl::kField:
    case SettingControl::kSongIds:
      return std::holds_alternative<std::string MixSettingsRecord::*>(k.field);
  }
  return false;
}
static_assert(std::ranges::all_of(kMixSettingKeys, FitsItsField));

// MixSettingKeyOf: the entry of the field `member`.
template <typename T>
constexpr const MixSettingKey& MixSettingKeyOf(T MixSettingsRecord::*member) {
  for (const MixSettingKey& k : kMixSettingKeys) {
    const auto* field = std::get_if<T MixSettingsRecord::*>(&k.field);
    if (field && *field == member) return k;
  }
  assert(false && "every field of MixSettingsRecord has a key");
  return kMixSettingKeys.front();
}
