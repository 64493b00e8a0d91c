// The player's main window, its handlers and the main loop.
#include "player/windows/main_window.h"

#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/control_kind.h"
#include "common/maker_line.h"
#include "common/number_text.h"
#include "common/program_version.h"
#include "common/time_text.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/stream_rate.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_engine.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/broadcast_restart.h"
#include "player/on_air/play_log.h"
#include "player/on_air/status_tick.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/settings_apply.h"
#include "player/settings/settings_window.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_loading.h"
#include "player/windows/default_sleeve.h"
#include "player/windows/playlist_lists.h"
#include "player/windows/render_window.h"

namespace {

constexpr std::string_view kReservedRowTitle = "Song disabled";
constexpr std::string_view kReservedRowText =
    "The last song in the playlist is not playable yet (reserved for the next playlist)";
constexpr std::string_view kPauseQuestion =
    "Are you sure you want to pause (this may break the media server connection)";
constexpr std::string_view kCloseQuestion = "Are you sure you want to stop broadcasting?";
// Flags of a deck plugged into the mixer: no fade-in, freed when unplugged.
constexpr DWORD kSourceFlags = BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE;

// AddColumns: columns 1 .. count - 1 of the working table's titles.
void AddColumns(int list, int count, const int* widths) {
  for (int c = 1; c < count; ++c) {
    gui::AddListColumn(list, -1, kPlaylistColumnTitles[static_cast<size_t>(c)], widths[c]);
  }
}

// CurrentSong / Mixer: copies taken under the engine lock.
SongRecord CurrentSong() {
  auto lock = LockEngine();
  return CurrentDeckRecord();
}

uint32_t Mixer() {
  auto lock = LockEngine();
  return MixerHandle;
}

}  // namespace

void CreateMainWindow() {
  const bool testLayout = HasSongUnderTest();
  const unsigned flags = gui::kWindowSystemMenu | gui::kWindowTitleBar | gui::kWindowMinimizeBox |
                         gui::kWindowMaximizeBox | gui::kWindowSizeable | gui::kWindowScreenCentered |
                         gui::kWindowInvisible;
  OpenScaledWindow("#Window", kMainWindow, gui::kIgnore, gui::kIgnore, 610, 445,
                   "Orvello Player v" + std::string(VersionText), flags, 0);
  gui::HideWindow(kMainWindow, true);
  gui::WindowBounds(kMainWindow, 610, 445, 610, 445);
  gui::LoadFont(kSongTitleFont, gui::DefaultFontFace(), 10, gui::kFontBold);

  const ControlKind report = ControlKind::kReportList;
  const ControlKind label = ControlKind::kLabel;
  const ControlKind button = ControlKind::kButton;
  const ControlKind trackbar = ControlKind::kTrackBar;

  CreateScaledGadget(report, "#ListviewVisible", kGadgetPlaylist, 10, 120, 590, 290, "No.", 50, 0, 0, 0);
  AddColumns(kGadgetPlaylist, kVisibleColumns, kVisibleColumnWidths.data());
  CreateScaledGadget(report, "#Listview", kGadgetWorkingList, 10, 120, 590, 270, "No.", 50, 0, 0, 0);
  AddColumns(kGadgetWorkingList, kPlaylistColumns, kPlaylistColumnWidths.data());
  gui::HideGadget(kGadgetWorkingList, true);

  CreateScaledGadget(label, "#Label_CurrentSong_FileName", kGadgetSongLabel, 120, 10, 470, 30, "", 0, 0, 0, 0);
  gui::SetGadgetFont(kGadgetSongLabel, gui::FontHandle(kSongTitleFont));
  CreateScaledGadget(label, "#Label_Year", kGadgetYearLabel, 120, 30, 470, 30, "", 0, 0, 0, 0);
  CreateScaledGadget(label, "#Label_BPM", kGadgetBpmLabel, 120, 50, 470, 25, "", 0, 0, 0, 0);
  CreateScaledGadget(label, "#Label_NextSong_Countdown", kGadgetCountdownLabel, 550, 74, 60, 30, "", 0, 0, 0, 0);
  CreateScaledGadget(label, "#LabelTime", kGadgetTimeLabel, 120, 74, 40, 30, "", 0, 0, 0, 0);
  CreateScaledGadget(label, "#LabelPlaytime", kGadgetPlaytimeLabel, 330, 96, 40, 25, "", 0, 0, 0, 0);

  CreateScaledGadget(button, "#Button_Help", kGadgetHelpButton, testLayout ? 490 : 370, 405, 50, 30, "Help", 0, 0, 0,
                     0);
  CreateScaledGadget(button, "#Button_NewMix", kGadgetNewMixButton, 430, 405, 50, 30, "New", 0, 0, 0, 0);
  CreateScaledGadget(button, "#Button_Pauze", kGadgetPlayPauseButton, testLayout ? 550 : 490, 405, 50, 30, "Play", 0,
                     0, 0, 0);
  CreateScaledGadget(button, "#Button_Save", kGadgetSaveButton, 550, 405, 50, 30, "Save", 0, 0, 0, 0);
  if (testLayout) {
    gui::HideGadget(kGadgetNewMixButton, true);
    gui::HideGadget(kGadgetSaveButton, true);
  }

  CreateScaledGadget(label, "#Label_Volume", kGadgetVolumeLabel, 220, 395, 50, 30, "Volume", 0, 0, 0, 0);
  CreateScaledGadget(trackbar, "#TrackbarVol", kGadgetVolumeBar, 220, 410, 110, 30, "", 0, 100, 0, 0);
  gui::SetGadgetState(kGadgetVolumeBar, 100);
  gui::SetGadgetToolTip(kGadgetVolumeBar, "100");
  CreateScaledGadget(trackbar, "#Trackbar", kGadgetPositionBar, 165, 72, 380, 30, "", 0, 0, 0, 0);

  CreateScaledGadget(label, "#Label_Copyright", kGadgetCopyrightLabel, 10, 415, 200, 30, kMakerLine, 0, 0, 0, 0);
  CreateScaledGadget(label, "#Label_Record", kGadgetRecordLabel, 10, 395, 190, 30,
                     "\xE2\x96\xA0 Saving, please wait...", 0, 0, 0, 0);
  gui::SetGadgetColour(kGadgetRecordLabel, gui::ColourRole::kText, gui::Rgb(255, 0, 0));
  gui::HideGadget(kGadgetRecordLabel, true);
  CreateScaledGadget(label, "#Label_Broadcast", kGadgetBroadcastLabel, 10, 395, 130, 30,
                     "\xE2\x96\xA0 Broadcasting", 0, 0, 0, 0);
  gui::SetGadgetColour(kGadgetBroadcastLabel, gui::ColourRole::kText, gui::Rgb(0, 100, 0));
  gui::HideGadget(kGadgetBroadcastLabel, MixSettings.Broadcast == 0);

  const auto jpeg = DefaultSleeveJpeg();
  gui::CatchImage(kDefaultSleeveImage, jpeg.data(), jpeg.size());
  gui::ResizeImage(kDefaultSleeveImage, 100, 100);
  CreateScaledGadget(ControlKind::kImage, "#SleevePic", kGadgetSleeve, 10, 10, 100, 100, "",
                     static_cast<int64_t>(gui::ImageHandle(kDefaultSleeveImage)), 0, 0, 0);

  BindPlaylistLists();

  gui::BindEvent(gui::kEventSizeWindow, [] {
    OnMainWindowSize();
    OnSettingsWindowSize();
  });
  gui::BindGadgetEvent(kGadgetHelpButton, OnPlayerHelpButton);
  gui::BindGadgetEvent(kGadgetNewMixButton, OnNewMixButton);
  gui::BindGadgetEvent(kGadgetPlayPauseButton, OnPlayPauseButton);
  gui::BindGadgetEvent(kGadgetSaveButton, OnSaveMixButton);
  gui::BindGadgetEvent(kGadgetPositionBar, OnPositionTrackbar);
  gui::BindGadgetEvent(kGadgetVolumeBar, OnVolumeTrackbar);
  AttachSettingsApply({.applyVolume = OnVolumeTrackbar, .closeWindow = CloseMixSettingsWindow});
  gui::SetActiveGadget(kGadgetPlaylist);
}

void OnPlayerHelpButton() { OpenDocumentation(); }

void OnMainWindowSize() { ResizeRegisteredGadgets(kMainWindow, 0, 1, 1); }

void OnPlayPauseButton() {
  const uint32_t mixer = Mixer();
  if (BASS_ChannelIsActive(mixer) == BASS_ACTIVE_PLAYING) {
    if (MixSettings.Broadcast != 0 &&
        gui::MessageBox("Warning", kPauseQuestion, gui::kMessageYesNo | gui::kIconWarning) != gui::kResultYes) {
      return;
    }
    MarkMixPaused(true);
    (void)BASS_ChannelPause(mixer);  // it plays (tested above), so it pauses
    gui::SetGadgetText(kGadgetPlayPauseButton, "Play");
    gui::DisableGadget(kGadgetSaveButton, false);
  } else {
    MarkMixPaused(false);
    // Refused only with no mix yet (mixer 0): nothing to start, and the
    // button toggles all the same, as the mix starts on the next new mix.
    (void)BASS_ChannelPlay(mixer, FALSE);
    gui::SetGadgetText(kGadgetPlayPauseButton, "Pause");
    gui::DisableGadget(kGadgetSaveButton, true);
    // A stream found down (a pause can outlast the server's source time-out)
    // is started again now rather than at a later tick.
    RestartBroadcastIfDown(RestartPace::kNow);
  }
}

void OnPositionTrackbar() {
  if (MixingFlag != 0 || TrackbarUpdateFlag != 0 || BusyFlag != 0) return;
  double p = static_cast<double>(gui::GetGadgetState(kGadgetPositionBar));
  int64_t pos = 0;
  {
    auto lock = LockEngine();
    pos = PlaylistPos;
  }
  const SongRecord song = CurrentSong();
  const int64_t shorten = PlaylistCellInt(pos, kColShorten);
  if (shorten > 0 && p > ParseTime(song.skipstart)) p += static_cast<double>(shorten);
  // Refused only for a song that is not in the mixer (its file did not open).
  (void)BASS_Mixer_ChannelSetPosition(song.channel, BASS_ChannelSeconds2Bytes(song.channel, p), BASS_POS_BYTE);
  gui::SetGadgetToolTip(kGadgetPositionBar, FormatMinSec(p));
}

void OnVolumeTrackbar() {
  const int64_t value = gui::GetGadgetState(kGadgetVolumeBar);
  gui::SetGadgetToolTip(kGadgetVolumeBar, std::to_string(value));
  // Refused only with no mix yet (mixer 0); the next mix takes the bar's value.
  (void)BASS_ChannelSetAttribute(Mixer(), BASS_ATTRIB_VOL, static_cast<float>(value) / 100.0f);
}

void OnPlaylistRowChange(int eventType) {
  if (eventType != gui::kTypeChange) return;
  // The row comes from the selection itself: the "No." texts go stale once
  // the playlist has been rebuilt from its reserved row. No row, no jump.
  const int64_t row = gui::GetGadgetState(kGadgetPlaylist);
  if (row < 0 || row >= PlaylistTableRowCount()) return;
  if (row == kReservedPlaylistRow) {
    gui::MessageBox(kReservedRowTitle, kReservedRowText, gui::kMessageOk | gui::kIconWarning);
    int64_t pos = 0;
    {
      auto lock = LockEngine();
      pos = PlaylistPos;
      SelectPlaylistRow(pos);
    }
    // The model may already hold that selection; the widgets moved anyway.
    RefreshPlaylistLists();
    gui::SetGadgetState(kGadgetPlaylist, pos);
    gui::SetGadgetState(kGadgetWorkingList, pos);
    return;
  }

  // Take the old songs out of the mixer first: from here on nothing of the
  // old position is mixed, no callback of the old transition runs and no
  // deck preparation is under way.
  TakeDecksOutOfTheMix();
  // The jingle prepared for the old song's mix point never plays; the status
  // tick prepares the new song's.
  DropPreparedJingle();

  int64_t id = 0;
  int deck = 0;
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
    PlaylistPos = row;
    id = PlaylistIds[static_cast<size_t>(row)];
    deck = CurrentDeck;
    SelectPlaylistRow(row);
  }
  LoadSongRecordById(deck, id, 0, 1);
  const uint32_t stream = CurrentSong().channel;
  const int64_t rate = PlaylistCellInt(row, kColSamplerate);
  const double bpm = PlaylistCellDouble(row, kColOrigBpm);

  // The song gets its rate and start position before it goes into the mixer:
  // a playing mixer mixes a new source at once, and the next-song load below
  // can take a while, so a source plugged in first would be heard from its
  // file start at its own rate before the jump's position.
  SetPlaybackRate(stream, rate);
  if (row == 0 && RegeneratedFlag == 0) {
    // Positions are refused only for a song whose file did not open (stream 0).
    (void)BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
  } else {
    const double introEnd = PlaylistCellDouble(row, kColIntroEnd);
    (void)BASS_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, introEnd), BASS_POS_BYTE);
  }
  // Its skip too, as the mixer plays the song from its intro end at once and
  // a skip may begin right there; the rest of its callbacks wait for the
  // next song below.
  ArmSongSkip();
  // Refused only for a song whose file did not open (stream 0), which the
  // deck record already shows; the next song's load follows either way.
  (void)BASS_Mixer_StreamAddChannel(mixer, stream, kSourceFlags);
  (void)BASS_ChannelSetPosition(mixer, 0, BASS_POS_BYTE);  // a mixer always rewinds
  ApplyDampEffect(stream);

  {
    auto lock = LockEngine();
    CurrentRate = rate;
    MixBpm = bpm;
    if (!MixSettings.MixSequence.empty() || !IdList.empty()) IdListIndex = row + 1;
  }
  SelectNextSong(0);

  // As on the play button: refused only with no mix yet (mixer 0).
  if (gui::GetGadgetText(kGadgetPlayPauseButton) == "Pause") (void)BASS_ChannelPlay(mixer, TRUE);
  if (SuppressJumpLogFlag == 0) LogPlayedSong(deck, 0);
  ArmSongSyncs();

  NewSongFlag = 1;
  SuppressJumpLogFlag = 0;
  UpdatePlayerStatus();
}

bool ConfirmClosing() {
  if (MixSettings.Broadcast == 0) return true;
  return gui::MessageBox("Warning", kCloseQuestion, gui::kMessageYesNo | gui::kIconWarning) == gui::kResultYes;
}

void RunMainLoop() {
  while (true) {
    if (FirstPassFlag != 0) {
      FirstPassFlag = 0;
      gui::HideWindow(kMainWindow, false);
      UpdatePlayerStatus();
      gui::AddWindowTimer(kMainWindow, kStatusTimer, 500);
    } else if (RenderFlag != 0) {
      RunRenderBlock();
    }
    RefreshPlaylistLists();

    const int event = gui::WaitEvent();
    const int window = gui::EventWindow();
    if (event == gui::kEventTimer) {
      if (window == kMainWindow && gui::EventTimer() == kStatusTimer && BusyFlag == 0) UpdatePlayerStatus();
    } else if (window == kMainWindow) {
      if (event == gui::kEventGadget && gui::EventGadget() == kGadgetPlaylist) {
        OnPlaylistRowChange(gui::EventType());
      } else if (event == gui::kEventCloseWindow && ConfirmClosing()) {
        return;
      }
    } else if (window >= 0 && window == SettingsWindowNumber()) {
      if (event == gui::kEventCloseWindow) {
        CloseSettingsWindow();
        gui::DisableWindow(kMainWindow, false);
      } else {
        OnSettingsWindowEvent(event);
      }
    }
  }
}
