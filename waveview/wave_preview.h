// Listening from the cursor: the preview with its stream, its end bound, its skip jump,
// the 10 ms play line and its stop, and the Play, Save and Help buttons.
#pragma once
#include <string_view>

#include "platform/audio/audio_api.h"

// OpenPreviewStream: the preview's playing stream of the loaded file, opened
// at the first preview after a load (the load itself opens the file once).
// False when no file is loaded or the file no longer opens.
[[nodiscard]] bool OpenPreviewStream();

// TogglePreview: stops a running preview; otherwise plays from the cursor to the
// selection's end (or the view's end), jumping the skip range when both skip fields
// are set, and starts TimerPreview.
void TogglePreview();

// OnPreviewSkipSync: the mix-time sync at the skip begin: moves the channel it was set on
// to the byte position in `user` (the skip end). Runs on the engine's mixing thread and
// reads none of the view's state, so the GUI thread may poll the position meanwhile.
void OnPreviewSkipSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// OnPreviewTimer: TimerPreview's tick: stops at the end bound, else moves the cursor
// label and the play line to the position being heard.
void OnPreviewTimer();

// StopPreview: stops the preview and restores the view, the cursor and the buttons;
// safe to call when no preview runs.
void StopPreview();

// UpdatePlayButtonState: Play is disabled exactly while no preview runs and the cursor
// lies strictly inside a set skip range (and while no waveform is shown).
void UpdatePlayButtonState();

// UpdateMarkerButtons: when the marker combo shows exactly `name`, an empty `value`
// enables the marker Add button and disables Delete, a set one the reverse; while no
// file is shown both are disabled.
void UpdateMarkerButtons(std::string_view name, std::string_view value);

// Button handlers; the event type they are given is ignored.
void OnPlayButton(int eventType = 0);
void OnSaveButton(int eventType = 0);
void OnEditorHelpButton(int eventType = 0);
