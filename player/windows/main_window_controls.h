// The window, timer, font, image and control numbers of the player's main
// window, apart from its routines: the status tick, the New mix window and
// the Save side of a render write the window's labels and buttons while the
// main loop calls them.
#pragma once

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
