// The player's main window: the playlist, the labels of the playing song, the
// position and volume sliders and the Help, New, Play/Pause and Save buttons,
// with the main loop that dispatches its events. GUI thread only.
#pragma once
#include <cstdint>

inline constexpr int kMainWindow = 0;
inline constexpr int kStatusTimer = 4;  // every 500 ms, the status tick
inline constexpr int kSongTitleFont = 27;
inline constexpr int kDefaultSleeveImage = 0;

// Control numbers.
enum PlayerGadget : int {
  kGadgetSongLabel = 5,       // "#Label_CurrentSong_FileName"
  kGadgetCountdownLabel = 7,  // "#Label_NextSong_Countdown"
  kGadgetYearLabel = 8,       // "#Label_Year"
  kGadgetBpmLabel = 9,        // "#Label_BPM"
  kGadgetCopyrightLabel = 10, // "#Label_Copyright"
  kGadgetVolumeLabel = 11,    // "#Label_Volume"
  kGadgetRecordLabel = 13,    // "#Label_Record"
  kGadgetBroadcastLabel = 14, // "#Label_Broadcast"
  kGadgetTimeLabel = 15,      // "#LabelTime"
  kGadgetPlaytimeLabel = 16,  // "#LabelPlaytime"
  kGadgetPositionBar = 17,    // "#Trackbar"
  kGadgetVolumeBar = 18,      // "#TrackbarVol"
  kGadgetSleeve = 19,         // "#SleevePic"
  kGadgetNewMixButton = 20,   // "#Button_NewMix"
  kGadgetPlayPauseButton = 21,// "#Button_Pauze"
  kGadgetSaveButton = 22,     // "#Button_Save"
  kGadgetHelpButton = 23,     // "#Button_Help"
  kGadgetWorkingList = 24,    // "#Listview", hidden: the 21-column working table
  kGadgetPlaylist = 25,       // "#ListviewVisible": its first five columns
};

// CreateMainWindow: opens "#Window" hidden with every control, in the test
// layout when a song is under test, binds the handlers and puts the focus on
// the visible playlist.
void CreateMainWindow();

// RunMainLoop: shows the window on its first pass, then waits for and
// dispatches events until the user closes the window (and confirms when
// broadcasting). Returns then; the caller runs the closing.
void RunMainLoop();

// RefreshPlaylistLists: makes both lists show the working table as it is now
// (rows and selection); cheap when nothing changed.
void RefreshPlaylistLists();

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
