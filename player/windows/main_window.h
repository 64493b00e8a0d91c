// The player's main window: the playlist, the labels of the playing song, the
// position and volume sliders and the Help, New, Play/Pause and Save buttons,
// with the main loop that dispatches its events. GUI thread only.
#pragma once
#include "player/windows/main_window_controls.h"

// CreateMainWindow: opens "#Window" hidden with every control, in the test
// layout when a song is under test, binds the handlers and puts the focus on
// the visible playlist.
void CreateMainWindow();

// RunMainLoop: shows the window on its first pass, then waits for and
// dispatches events until the user closes the window (and confirms when
// broadcasting). Returns then; the caller runs the closing.
void RunMainLoop();

// Handlers.
void OnPlayerHelpButton();
void OnMainWindowSize();
void OnPlayPauseButton();
void OnPositionTrackbar();
void OnVolumeTrackbar();
// OnPlaylistRowChange: a visible-playlist event; only a change of the
// selection jumps to the selected row.
void OnPlaylistRowChange(int eventType);

// ConfirmClosing: true when the window may close (always, unless
// broadcasting and the user does not answer Yes).
bool ConfirmClosing();
