#include "editor/audio_file_check.h"

#include "common/audio_library.h"
#include "common/sql_text.h"
#include "editor/form_path.h"
#include "platform/gui/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "waveview/audio_stream.h"

namespace {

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

constexpr std::string_view kInvalidFile = "Invalid audio file";
constexpr std::string_view kInvalidFormat = "Invalid audio format";
constexpr std::string_view kBackslashText = "File and folder names that hold \"\\\" cannot be used.";

void Warn(std::string_view title, std::string_view text) {
  gui::MessageBox(title, text, gui::kMessageOk | gui::kIconWarning);
}

// RootTitle, RootText: the root-path warning's title and text, naming the root
// the editor keeps its files under.
std::string RootTitle(const AudioFileChoice& choice) {
  std::string title(choice.rootName);
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title + " path not found";
}
std::string RootText(const AudioFileChoice& choice) {
  return "Please select a file from your " + std::string(choice.rootName) + " root path " + std::string(choice.root);
}

// IsUtf8: whether `text` is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t more = 0;
    unsigned min = 0, code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, min = 0x80, code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, min = 0x800, code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, min = 0x10000, code = b & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i <= more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

const std::string kAudioFileFilter = MakeFilter();

bool IsBelowRoot(std::string_view root, std::string_view path) {
  return !root.empty() && StripRootPath(root, path) != path;
}

std::string DialogStartPath(const AudioFileChoice& choice) {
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

bool CheckAudioFile(const AudioFileChoice& choice, std::string_view path) {
  switch (os::KindOfEntry(path)) {
    case os::EntryKind::kRegularFile:
      break;
    case os::EntryKind::kNameTooLong:
      Warn(kInvalidFile, "The path of this file is too long");
      return false;
    case os::EntryKind::kMissing:
      // The system's paths take every backslash for a separator (the dialog
      // gives its paths in that form), so a name holding one leads nowhere.
      if (os::BackslashInName(path)) {
        Warn(RootTitle(choice), RootText(choice) + "\r" + std::string(kBackslashText));
      } else if (LostFileName(path)) {
        Warn(kInvalidFile, kLostFileNameText);
      } else {
        Warn(kInvalidFile, "This file does not exist");
      }
      return false;
    case os::EntryKind::kNoAccess:
      Warn(kInvalidFile, "This file cannot be reached: a folder on its path may not be opened");
      return false;
    case os::EntryKind::kFolder:
    case os::EntryKind::kOther:
    case os::EntryKind::kLinkLoop:
      Warn(kInvalidFile, "This is not a regular file");
      return false;
  }
  HSTREAM probe = OpenFileStream(std::string(path), BASS_UNICODE);
  if (probe == 0) {
    Warn(kInvalidFormat, "This file cannot be read as audio");
    return false;
  }
  BASS_CHANNELINFO info{};
  // A refused query leaves the info zero, which the rate check below refuses.
  (void)BASS_ChannelGetInfo(probe, &info);
  FreeStream(probe);
  if (info.freq != 44100) {
    Warn(kInvalidFormat, "This file is not 44.10 Hz");
    return false;
  }
  if (info.chans != 2) {
    Warn(kInvalidFormat, "This file is not stereo");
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
    Warn(RootTitle(choice), RootText(choice));
    return {};
  }
  if (!CheckAudioFile(choice, chosen)) return {};
  // The settings file is UTF-8 text: a name that is not stays out of it.
  if (!IsUtf8(chosen)) return chosen;
  if (!os::Exists(choice.settingsPath)) os::CreatePreferences(choice.settingsPath);
  else os::OpenPreferences(choice.settingsPath);
  os::PreferenceGroup(choice.settingsGroup);
  os::WritePreferenceString("LastOpenedFile", chosen);
  os::ClosePreferences();
  return chosen;
}
