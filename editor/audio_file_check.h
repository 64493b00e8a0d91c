// Choosing an audio file for an editor's form: the replace question, the
// dialog's start folder from the remembered file, the root check and the
// file and format checks (a regular file, audio, 44100 Hz, stereo), with
// their boxes, and the remembered choice. Both editors take their files
// through it.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kAudioFileDialogTitle = "Select an audio file";
// The dialog's one filter entry: its text, then the eighteen patterns.
extern const std::string kAudioFileFilter;

struct AudioFileChoice {
  std::string_view root;           // the editor's root folder, system form, ending with '\'
  std::string_view rootName = "music";  // the root's name in its warning ("music", "jingles")
  std::string_view fileField;      // the File field's text ("" when empty)
  std::string_view settingsPath;   // data/settings.txt, system form
  std::string_view settingsGroup;  // the group of LastOpenedFile ("Collection", "Jingles")
  bool askReplace = false;         // the form holds a stored record: ask before replacing its file
};

// DialogStartPath: where the dialog opens: the File field's file when one is
// named; else the remembered LastOpenedFile when that file exists below the
// root; else the root.
std::string DialogStartPath(const AudioFileChoice& choice);

// IsBelowRoot: `path` begins with `root` at a folder boundary (the stored
// path is then `path` without it); an empty root holds nothing.
bool IsBelowRoot(std::string_view root, std::string_view path);

// CheckAudioFile: refuses, with a warning box that says what is wrong, a
// `path` below the choice's root that cannot be an editor's audio file: a
// name holding a backslash (the root-path warning, with the reason), a path
// too long for the system, nothing there, a name that lost its bytes on the
// way from the dialog, anything but a regular file (a named pipe would hold
// the check for ever), a file that does not open as audio, a rate other than
// 44100 Hz ("This file is not 44.10 Hz") or a channel count other than 2
// ("This file is not stereo"). The probe stream is freed before it returns.
bool CheckAudioFile(const AudioFileChoice& choice, std::string_view path);

// ChooseCheckedAudioFile: asks (when `askReplace`), shows the open-file
// dialog, and checks the choice: below the root (else "Music path not found",
// or "Jingles path not found" for the jingles root, naming the root), then
// CheckAudioFile. A passed choice is returned byte for byte as the dialog
// gave it, and remembered as LastOpenedFile of the group when it is UTF-8
// text (the settings file is); "" when the user declined, cancelled or a
// check refused it, with nothing remembered.
std::string ChooseCheckedAudioFile(const AudioFileChoice& choice);
