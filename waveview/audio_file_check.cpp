/*
 * Leads the user to an audio file. ChooseCheckedAudioFile asks before replacing, opens the dialog
 * at DialogStartPath, then requires the file to lie below the root and pass CheckAudioFormat
 * before storing it as LastOpenedFile. A cancel or refusal yields an empty string. Preferences are
 * always opened, given a group, used, then closed.
 */
#include "waveview/audio_file_check.h"

#include "common/audio_library.h"
#include "common/sql_text.h"
#include "platform/gui/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"

namespace {

// Each extension appears three ways, such as "*.wav", "*.WAV" and "*.Wav". lower has no leading
// ';' while upper and capital start with one, so joining them gives one ';'-separated list.
std::string MakeFilter() {
  static constexpr const char* kExtensions[] = {"wav", "mp1", "mp2", "mp3", "ogg", "aiff"};
  std::string lower, upper, capital;
  for (const char* e : kExtensions) {
    std::string u(e), c(e);
    for (char& ch : u) ch = static_cast<char>(ch - 'a' + 'A');
    c[0] = static_cast<char>(c[0] - 'a' + 'A');
    lower += std::string(lower.empty() ? "" : ";") + "*." + e;
    upper += ";*." + u;
    capital += ";*." + c;
  }
  return "Music files (*.wav;*.mp1;*.mp2;*.mp3;*.ogg;*.aiff)|" + lower + upper + capital;
}

void Warn(std::string_view title, std::string_view text) {
  gui::MessageBox(title, text, gui::kMessageOk | gui::kIconWarning);
}

}  // namespace

const std::string kAudioFileFilter = MakeFilter();

bool IsBelowRoot(std::string_view root, std::string_view path) {
  // An empty root accepts nothing. Otherwise the path counts as below the root when StripRootPath
  // returns it changed.
  return !root.empty() && StripRootPath(root, path) != path;
}

std::string DialogStartPath(const AudioFileChoice& choice) {
  // A file already in the field comes first, then a remembered file that still qualifies, else the
  // root.
  if (!choice.fileField.empty()) return std::string(choice.fileField);
  if (!os::Exists(choice.settingsPath)) return std::string(choice.root);
  os::OpenPreferences(choice.settingsPath);
  os::PreferenceGroup(choice.settingsGroup);
  const std::string last = os::ReadPreferenceString("LastOpenedFile", "");
  os::ClosePreferences();
  // A remembered file is used only while it still lies below the root.
  if (!last.empty() && os::IsFile(last) && IsBelowRoot(choice.root, last)) return last;
  return std::string(choice.root);
}

bool CheckAudioFormat(std::string_view path) {
  const std::string p(path);
  const HSTREAM probe = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, BASS_UNICODE);
  BASS_CHANNELINFO info{};
  if (probe != 0) BASS_ChannelGetInfo(probe, &info);
  if (probe != 0) BASS_StreamFree(probe);
  // When the probe fails, info stays zero-initialised, so an unreadable file is refused by the
  // rate check.
  if (info.freq != 44100) {
    Warn("Invalid audio format", "This file is not 44.10 Hz");
    return false;
  }
  if (info.chans != 2) {
    Warn("Invalid audio format", "This file is not stereo");
    return false;
  }
  return true;
}

std::string ChooseCheckedAudioFile(const AudioFileChoice& choice) {
  if (choice.askReplace &&
      gui::MessageBox("Waveform already loaded", "Are you sure you want to replace the current file?",
                      gui::kMessageYesNo | gui::kIconWarning) != gui::kResultYes)
    return {};
  const std::string chosen = gui::OpenFileDialog(kAudioFileDialogTitle, DialogStartPath(choice), kAudioFileFilter);
  if (chosen.empty()) return {};
  // The table stores the path without its root, so the root must begin it
  // at a folder boundary: anywhere else the stored path would not open.
  if (!IsBelowRoot(choice.root, chosen)) {
    Warn("Music path not found", "Please select a file from your music root path " + std::string(choice.root));
    return {};
  }
  if (!CheckAudioFormat(chosen)) return {};
  // The path is remembered only after every check has passed, and the preferences file is created
  // if it is absent.
  if (!os::Exists(choice.settingsPath)) os::CreatePreferences(choice.settingsPath);
  else os::OpenPreferences(choice.settingsPath);
  os::PreferenceGroup(choice.settingsGroup);
  os::WritePreferenceString("LastOpenedFile", chosen);
  os::ClosePreferences();
  return chosen;
}
