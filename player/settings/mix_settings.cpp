#include "player/settings/mix_settings.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "common/app_folder.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "player/settings/mix_settings_keys.h"

namespace {

// RecordOf: every field at its value of one of the three sets.
MixSettingsRecord RecordOf(double MixSettingValues::*set) {
  MixSettingsRecord r;
  for (const MixSettingKey& k : kMixSettingKeys) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(r.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            r.*member = std::string(k.values.text);
          } else {
            r.*member = static_cast<T>(k.values.*set);
          }
        },
        k.field);
  }
  return r;
}

constexpr std::size_t KeyCount(std::string_view group) {
  std::size_t n = 0;
  for (const MixSettingKey& k : kMixSettingKeys) n += k.group == group ? 1 : 0;
  return n;
}
static_assert(KeyCount(kSettingsGroupPlayer) == 24 && KeyCount(kSettingsGroupBroadcasting) == 9);

// WrittenKeys: the keys of `group` as the settings window writes them, in its order.
template <std::size_t N>
constexpr std::array<std::string_view, N> WrittenKeys(std::string_view group) {
  std::array<std::string_view, N> keys{};
  std::size_t n = 0;
  for (const MixSettingKey& k : kMixSettingKeys) {
    if (k.group == group) keys[n++] = k.WrittenKey();
  }
  return keys;
}

// A flag as stored: any nonzero number counts as set, so the byte holds 0 or 1.
std::uint8_t ReadFlag(std::string_view key, std::uint8_t default_value) {
  return os::ReadPreferenceLong(key, default_value) != 0 ? 1 : 0;
}

// A 32-bit float from the file's double, clamped so that a huge value becomes
// infinity instead of an out-of-range conversion.
float ReadFloat(std::string_view key, float default_value) {
  const double d = os::ReadPreferenceDouble(key, default_value);
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// ReadKey: the key of `k` from the selected group into `m`, the field of
// `d` when it is missing.
void ReadKey(const MixSettingKey& k, const MixSettingsRecord& d, MixSettingsRecord& m) {
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(m.*member)>;
        if constexpr (std::is_same_v<T, std::uint8_t>) {
          m.*member = ReadFlag(k.key, d.*member);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          m.*member = os::ReadPreferenceLong(k.key, d.*member);
        } else if constexpr (std::is_same_v<T, float>) {
          m.*member = ReadFloat(k.key, d.*member);
        } else {
          m.*member = os::ReadPreferenceString(k.key, d.*member);
        }
      },
      k.field);
}

}  // namespace

constinit const std::array<std::string_view, 24> kPlayerKeyWriteOrder = WrittenKeys<24>(kSettingsGroupPlayer);
constinit const std::array<std::string_view, 9> kBroadcastingKeyWriteOrder =
    WrittenKeys<9>(kSettingsGroupBroadcasting);

MixSettingsRecord MixSettingsKeyDefaults() { return RecordOf(&MixSettingValues::missing); }

MixSettingsRecord MixSettingsAtStartup() { return RecordOf(&MixSettingValues::startup); }

MixSettingsRecord MixSettingsWithParameters() { return RecordOf(&MixSettingValues::withParameters); }

std::string SettingsFilePath() { return AppFolder() + ToBackslashes("data/settings.txt"); }

void ReadMixSettings(std::string_view path) {
  if (!os::Exists(path)) return;
  if (!os::OpenPreferences(path)) return;
  const MixSettingsRecord d = MixSettingsKeyDefaults();
  ForEachKeyInItsGroup([&](const MixSettingKey& k) { ReadKey(k, d, MixSettings); });
  os::ClosePreferences();
}

void SwitchBroadcastOff() { SwitchBroadcastOff(SettingsFilePath()); }

void SwitchBroadcastOff(std::string_view path) {
  const MixSettingKey& broadcast = MixSettingKeyOf(&MixSettingsRecord::Broadcast);
  os::OpenPreferences(path);
  os::PreferenceGroup(broadcast.group);
  os::WritePreferenceLong(broadcast.WrittenKey(), 0);
  MixSettings.Broadcast = 0;
  os::ClosePreferences();
}
