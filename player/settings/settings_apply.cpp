// "Apply" of the "New mix" window: the checks of the input, the database
// look-ups of the filter lists, and writing and starting the new mix.
#include "player/settings/settings_apply.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "common/number_text.h"
#include "common/record_text.h"
#include "platform/gui/gui.h"
#include "platform/os/prefs_file.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/on_air/status_tick.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/mix_settings_keys.h"
#include "player/settings/settings_controls.h"
#include "player/settings/settings_window_file.h"
#include "player/songs/mix_filters.h"
#include "player/songs/song_database.h"
#include "player/songs/upper_case.h"
#include "player/windows/main_window_controls.h"

namespace {

constexpr std::string_view kErrorsHead = "The following error(s) must be corrected\r\r";
constexpr std::string_view kNotWrittenText =
    "The settings could not be saved: data\\settings.txt cannot be written. Nothing was changed.";

// What Apply needs of the windows above it: this file's part of the player's
// state record (window_state.h).
SettingsApplyHost& g_host = Player.windows.settingsApply;

// TrimmedBlanks: without spaces and tabs at both ends, as a list value is compared.
std::string TrimmedBlanks(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

// SplitCommas: the fields of a comma list ("a" is one field).
std::vector<std::string> SplitCommas(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    out.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// WholeInteger: the text read as a decimal integer when it is written as one
// is stored ("8", not "08" or "+8"): ids compare as the texts they are.
std::optional<int64_t> WholeInteger(std::string_view text) {
  int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || std::to_string(v) != text) return std::nullopt;
  return v;
}

std::string Text(int gadget) { return gui::GetGadgetText(gadget); }
bool On(int gadget) { return gui::GetGadgetState(gadget) != 0; }

// StartsWithWebScheme: "http://" or "https://", letter case counting.
bool StartsWithWebScheme(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

// ListIndex: the index of the item `text` among a list's items; -1 for any other text.
int ListIndex(std::string_view text, std::span<const std::string_view> items) {
  const auto at = std::find(items.begin(), items.end(), text);
  return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

// WriteSetting: the key of `k` into the selected group from its control;
// `random`: option "Random" is on.
void WriteSetting(const MixSettingKey& k, bool random) {
  const std::string_view key = k.WrittenKey();
  const int c = k.control;
  switch (k.shown) {
    case SettingControl::kBox: os::WritePreferenceLong(key, On(c) ? 1 : 0); break;
    case SettingControl::kNumberField: os::WritePreferenceLong(key, ParseInteger(TrimBlanks(Text(c)))); break;
    case SettingControl::kNumberText:
    case SettingControl::kTrimmedField: os::WritePreferenceString(key, TrimBlanks(Text(c))); break;
    case SettingControl::kField:
    case SettingControl::kTextList: os::WritePreferenceString(key, Text(c)); break;
    case SettingControl::kIndexList: {
      const int index = ListIndex(Text(c), k.items);
      if (index >= 0) os::WritePreferenceLong(key, index);
      break;
    }
    case SettingControl::kBpmDistance:
      os::WritePreferenceFloat(key, static_cast<float>(ParseDecimal(Text(c))));
      break;
    case SettingControl::kFirstSongBpm:
      os::WritePreferenceLong(key, random ? ParseInteger(TrimBlanks(Text(c))) : 0);
      break;
    case SettingControl::kSongIds: os::WritePreferenceString(key, random ? std::string() : TrimBlanks(Text(c))); break;
  }
}

// WriteSettingsFile: both groups from the window, keys in their order.
// False when the file could not be written.
bool WriteSettingsFile(const std::string& path) {
  if (!os::OpenPreferences(path)) os::CreatePreferences(path);
  const bool random = On(kSetRandom);
  ForEachKeyInItsGroup([&](const MixSettingKey& k) { WriteSetting(k, random); });
  return os::ClosePreferences();
}

}  // namespace

void AttachSettingsApply(SettingsApplyHost host) { g_host = std::move(host); }

bool ValuesExistInDatabase(std::string_view list, std::string_view column) {
  const bool filterColumn = std::any_of(std::begin(kMixFilters), std::end(kMixFilters),
                                        [&](const MixFilter& f) { return kMusicColumnNames[f.column] == column; });
  assert(column == "id" || filterColumn);
  if ((column != "id" && !filterColumn) || TrimBlanks(list).empty()) return false;
  const std::vector<std::string> values = SplitCommas(list);

  if (column == "id") {
    // Each id is looked up as an integer of its own: no list text reaches SQL.
    bool any = false;
    for (const std::string& raw : values) {
      const std::string value = TrimmedBlanks(raw);
      if (value.empty()) continue;
      const std::optional<int64_t> id = WholeInteger(value);
      if (!id || QuerySongIntegers("SELECT id FROM music WHERE id = ?1", {*id}, {}).empty()) return false;
      any = true;
    }
    return any;
  }

  std::set<std::string> stored;
  for (const std::string& v : QuerySongTexts("SELECT DISTINCT " + std::string(column) + " FROM music")) {
    stored.insert(LowerCaseText(v));
  }
  if (stored.empty()) return false;
  for (const std::string& raw : values) {
    const std::string value = LowerCaseText(TrimmedBlanks(raw));
    if (!value.empty() && stored.count(value) == 0) return false;
  }
  return true;
}

bool FirstSongBpmExists(int64_t bpm) {
  return !QuerySongIntegers("SELECT 1 FROM music WHERE BPM > ?1 AND BPM < ?2 LIMIT 1", {},
                            {static_cast<double>(bpm), static_cast<double>(bpm) + 1})
              .empty();
}

std::string SettingsErrors() {
  std::string errors;
  const std::string maxSongs = TrimBlanks(Text(kSetMaxSongs));
  if (!maxSongs.empty()) {
    const int64_t n = ParseInteger(maxSongs);
    if (n < 1 || n > 998) {
      errors += "- 'Maximum songs' must be a value between 1 and 998 (Or leave blank For unlimited playlist)\n";
    }
  }
  const int64_t repeat = ParseInteger(Text(kSetRepeat));
  if (repeat < 0 || repeat > 99) {
    errors += "- 'Repeat songs after at least X songs' must be a value between 0 and 99\n";
  }
  for (const MixFilter& f : kMixFilters) {
    const std::string text = Text(MixSettingKeyOf(f.list).control);
    if (!TrimBlanks(text).empty() && !ValuesExistInDatabase(text, kMusicColumnNames[f.column])) {
      errors += f.notInCollection;
    }
  }
  if (TrimBlanks(Text(kSetJingleInterval)).empty()) errors += "- Jingle interval is empty.\n";
  const std::string firstBpm = TrimBlanks(Text(kSetFirstBpm));
  if (On(kSetRandom) && !firstBpm.empty() && firstBpm != "0" && !FirstSongBpmExists(ParseInteger(firstBpm))) {
    errors += "- BPM of first song does not exist in Orvello Collection\n";
  }
  const std::string ids = TrimBlanks(Text(kSetSongIds));
  if (On(kSetSongIdOption) && !ids.empty()) {
    if (std::count(ids.begin(), ids.end(), ',') + 1 > 250) errors += "- You may not add more than 250 song ID's.\n";
    if (!ValuesExistInDatabase(ids, "id")) errors += "- One or more ID's do not exist in Orvello Collection\n";
  }
  if (On(kSetBroadcast)) {
    const std::string server = TrimBlanks(Text(kSetServer));
    if (server.empty()) {
      errors += "- Server field is empty\n";
    } else if (Text(kSetServer).find(':') == std::string::npos) {
      errors += "- Port number is missing\n";
    }
    if (TrimBlanks(Text(kSetLogin)).empty()) errors += "- Login field is empty\n";
    if (TrimBlanks(Text(kSetStation)).empty()) errors += "- Radio station name field is empty\n";
    const std::string webpage = TrimBlanks(Text(kSetWebpage));
    if (!webpage.empty() && !StartsWithWebScheme(webpage)) errors += "- Webpage is invalid\n";
    const std::string update = TrimBlanks(Text(kSetSongUpdate));
    if (!update.empty() && !StartsWithWebScheme(update)) errors += "- Song update URL is invalid\n";
  }
  return errors;
}

void ApplyMixSettings() {
  const std::string errors = SettingsErrors();
  if (!errors.empty()) {
    gui::MessageBox("Warning", std::string(kErrorsHead) + errors, gui::kMessageOk | gui::kIconWarning);
    return;
  }
  // The file first: when it cannot be written, the mix plays on unchanged.
  const std::string path = SettingsWindowFile();
  if (!WriteSettingsFile(path)) {
    gui::MessageBox("Warning", kNotWrittenText, gui::kMessageOk | gui::kIconWarning);
    return;
  }
  // No callback of the old mix runs after this, and no deck preparation
  // reads the settings while they are read anew.
  TakeDecksOutOfTheMix();
  ReadMixSettings(path);

  gui::SetGadgetText(kGadgetPlayPauseButton, "Play");
  StartNewMix();
  UpdatePlayerStatus();
  if (g_host.applyVolume) g_host.applyVolume();
  if (g_host.closeWindow) g_host.closeWindow();

  std::string currentPath;
  {
    auto lock = LockEngine();
    currentPath = CurrentDeckRecord().path;
  }
  if (!currentPath.empty()) {
    gui::DisableGadget(kGadgetPlayPauseButton, false);
    gui::DisableGadget(kGadgetSaveButton, false);
  } else {
    gui::DisableGadget(kGadgetSaveButton, true);
  }
  gui::HideGadget(kGadgetBroadcastLabel, MixSettings.Broadcast == 0);
}
