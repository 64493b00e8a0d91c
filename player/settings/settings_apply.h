// "Apply" of the "New mix" window: the checks of the input, the database
// look-ups of the filter lists, and writing and starting the new mix. GUI
// thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "player/windows/window_state.h"

// AttachSettingsApply: hands Apply what it needs of the windows above it (the
// volume bar, closing the settings window); called once the main window
// exists, before the first Apply.
void AttachSettingsApply(SettingsApplyHost host);

// SettingsErrors: the lines of every failed check of the window's input, in
// the order of the checks ("" when all pass). Queries the song database.
std::string SettingsErrors();

// ApplyMixSettings: "Apply": shows the failed checks in one warning box and
// changes nothing; otherwise writes both groups into the settings file (a
// file that cannot be written gives a warning box and changes nothing),
// reads them back, starts the new mix, sets the volume bar's value on it and
// closes the window (those two through the host, AttachSettingsApply).
void ApplyMixSettings();

// ValuesExistInDatabase: true when every non-empty value of the comma list
// (blanks around a value and letter case ignored) is a value of `column` in
// the music table; false when the column holds no value at all. `column` is
// one of "id", "country", "genre", "artist", "label", "year"; ids are looked
// up as integers, so a value that is not one does not exist.
bool ValuesExistInDatabase(std::string_view list, std::string_view column);

// FirstSongBpmExists: true when a song has a BPM above `bpm` and below bpm + 1.
bool FirstSongBpmExists(int64_t bpm);
