// The status tick: the position display every 500 ms, and the publication
// of a new song (now_playing.xml, the broadcast encoder's restart, the cast
// title, the song-update request, the regeneration of an endless playlist,
// the labels, the sleeve and the slider range).
#include "player/on_air/status_tick.h"

#include <cmath>
#include <string>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "player/mix/playlist_regeneration.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/broadcast.h"
#include "player/on_air/broadcast_restart.h"
#include "player/on_air/song_update.h"
#include "player/on_air/status_text.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/windows/default_sleeve.h"
#include "player/windows/main_window_controls.h"
#include "player/windows/playlist_lists.h"

namespace {

constexpr int kSongSleeveImage = 1;
constexpr std::string_view kNothingToPlay =
    "Nothing to play. Click on 'New' button to change settings\r"
    "or run Orvello Collection application to add more songs.";

double Round(double x) { return std::nearbyint(x); }

// What one run reads of the shared state, copied under the engine lock.
struct TickView {
  SongRecord current;
  SongRecord next;
  int64_t pos = 0;
  int64_t currentRate = kAudioPlaybackRate;
  double mixBpm = 0;
  uint32_t mixer = 0;
};

TickView ReadView() {
  auto lock = LockEngine();
  TickView v;
  v.current = CurrentDeckRecord();
  v.next = IncomingDeckRecord();
  v.pos = PlaylistPos;
  v.currentRate = CurrentRate;
  v.mixBpm = MixBpm;
  v.mixer = MixerHandle;
  return v;
}

// SongPosition: the current song's position in whole seconds; 0 when its
// stream is not in the mixer.
double SongPosition(uint32_t channel) {
  if (channel == 0) return 0;
  const QWORD bytes = BASS_Mixer_ChannelGetPosition(channel, BASS_POS_BYTE);
  if (bytes == QWORD(-1)) return 0;
  return Round(BASS_ChannelBytes2Seconds(channel, bytes));
}

double SongLengthSeconds(uint32_t channel) {
  if (channel == 0) return 0;
  const QWORD bytes = BASS_ChannelGetLength(channel, BASS_POS_BYTE);
  if (bytes == QWORD(-1)) return 0;
  return BASS_ChannelBytes2Seconds(channel, bytes);
}

bool OnLastRow() { return SelectedPlaylistRow() >= PlaylistTableRowCount() - 1; }

void ShowTransition(const TickView& v, double position, int64_t played) {
  AdvanceTransitionTick(TransitionTick, position, os::SteadyMillis());
  const double remaining = TransitionRemaining(TransitionLength(v.current, v.next), TransitionTick.seconds);
  gui::SetGadgetText(kGadgetTimeLabel, "Mixing");
  gui::SetGadgetText(kGadgetCountdownLabel, "- " + FormatMinSec(remaining));
  gui::SetGadgetText(kGadgetPlaytimeLabel, FormatMinSec(static_cast<double>(played + TransitionTick.seconds)));
  const double value = OnLastRow() ? Round(SongLengthSeconds(v.current.channel))
                                   : Round(v.current.breakstart - v.next.introprefix - 1);
  gui::SetGadgetState(kGadgetPositionBar, static_cast<int64_t>(value));
  gui::DisableGadget(kGadgetPositionBar, true);
}

// StillCurrent: `channel` is still the current deck's stream. A song end on
// the mixing thread may have swapped the decks (and freed the outgoing
// stream) since the tick copied them.
bool StillCurrent(uint32_t channel) {
  auto lock = LockEngine();
  return CurrentDeckRecord().channel == channel;
}

void ShowSong(const TickView& v, int64_t played) {
  TransitionTick = {};
  // Only a current song that has played to its end stops the mix, not one
  // that a song end took out just now.
  if (BASS_ChannelIsActive(v.current.channel) == BASS_ACTIVE_STOPPED && StillCurrent(v.current.channel)) {
    (void)BASS_ChannelPause(v.mixer);  // refused only for a mixer freed meanwhile
    gui::SetGadgetText(kGadgetPlayPauseButton, "Play");
    gui::DisableGadget(kGadgetSaveButton, true);
  }
  const double position = DisplayedPosition(SongPosition(v.current.channel), PlaylistCellInt(v.pos, kColShorten),
                                            Round(ParseTime(v.current.skipstart)));
  gui::SetGadgetState(kGadgetPositionBar, static_cast<int64_t>(position));
  gui::SetGadgetToolTip(kGadgetPositionBar, FormatMinSec(position));
  if (!v.current.path.empty()) {
    const int64_t value = gui::GetGadgetState(kGadgetPositionBar);
    const int64_t maximum = gui::GetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMaximum);
    gui::SetGadgetText(kGadgetCountdownLabel, "- " + FormatMinSec(static_cast<double>(maximum - value)));
    gui::SetGadgetText(kGadgetTimeLabel, FormatMinSec(static_cast<double>(value)));
    gui::SetGadgetText(kGadgetPlaytimeLabel, FormatMinSec(static_cast<double>(played)));
  } else {
    for (int label : {kGadgetCountdownLabel, kGadgetTimeLabel, kGadgetPlaytimeLabel}) gui::SetGadgetText(label, "");
  }
}

void ShowSleeve(const SongRecord& current) {
  bool loaded = false;
  if (!current.sleevepath.empty() && os::Exists(current.sleevepath))
    loaded = gui::LoadImage(kSongSleeveImage, current.sleevepath) != 0;
  if (!loaded) {
    // A missing, empty or undecodable sleeve shows the built-in picture.
    const auto jpeg = DefaultSleeveJpeg();
    gui::CatchImage(kSongSleeveImage, jpeg.data(), jpeg.size());
  }
  gui::ResizeImage(kSongSleeveImage, 100, 100);
  gui::SetGadgetImage(kGadgetSleeve, gui::ImageHandle(kSongSleeveImage));
}

void SetSliderRange(const TickView& v) {
  TrackbarUpdateFlag = 1;
  const int64_t skip = PlaylistCellInt(v.pos, kColShorten);
  const int64_t maximum =
      SliderMaximum(v.current, v.next, OnLastRow(), SongLengthSeconds(v.current.channel), skip);
  const int64_t minimum = SliderMinimum(v.current, v.pos);
  gui::SetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMinimum, minimum);
  gui::SetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMaximum, maximum);
  gui::SetGadgetState(kGadgetPositionBar, minimum);
  gui::SetGadgetToolTip(kGadgetPositionBar, FormatMinSec(static_cast<double>(minimum)));
  gui::DisableGadget(kGadgetPositionBar, false);
  TrackbarUpdateFlag = 0;
}

void PublishNewSong(TickView v) {
  NewSongFlag = 0;
  std::string jingleId;
  {
    auto lock = LockEngine();
    CurrentJingleId = PlaylistCell(PlaylistPos, kColJingle);
    jingleId = CurrentJingleId;
  }
  // The deck preparation has made the song's jingle ready with the next deck
  // already; a song that a path of this thread started (a new mix, a jump,
  // the regeneration) has it made ready here, minutes before its mix point.
  if (JinglesOnFlag != 0 && NamesJingle(jingleId)) {
    PrepareJingle(jingleId);
  } else {
    DropPreparedJingle();
  }
  if (os::IsFolder(PathConfig.WwwPath)) WriteNowPlaying(PathConfig.WwwPath, v.current);
  RestartBroadcastIfDown(RestartPace::kNow);
  v = ReadView();

  const std::string info = InfoText(v.current);
  if (MixSettings.Broadcast != 0 && HasCastTitle(v.current)) {
    const std::string title = CastTitle(v.current, info);
    SendCastTitle(title);
    if (!MixSettings.RadioSongUpdateURL.empty())
      RequestSongUpdate(SongUpdateAddress(MixSettings.RadioSongUpdateURL, title));
  }

  if (RegenerateFlag != 0) {
    RegeneratePlaylist();
    v = ReadView();
  }

  const bool nothing = v.current.path.empty() && v.next.path.empty();
  if (nothing) {
    gui::DisableGadget(kGadgetPlayPauseButton, true);
    gui::DisableGadget(kGadgetSaveButton, true);
  }
  for (int gadget : {kGadgetPositionBar, kGadgetSleeve, kGadgetYearLabel, kGadgetBpmLabel})
    gui::HideGadget(gadget, nothing);

  gui::DisableGadget(kGadgetPlaylist, false);
  {
    auto lock = LockEngine();
    SelectPlaylistRow(PlaylistPos);
  }
  RefreshPlaylistLists();

  ShowSleeve(v.current);
  const std::string plays = PlaysText(v.mixBpm, PlaylistCell(v.pos, kColPitch), static_cast<double>(v.currentRate));
  SetSliderRange(v);

  std::string song = v.current.artist;
  if (!v.current.title.empty()) song += " - " + v.current.title;
  gui::SetGadgetText(kGadgetSongLabel, v.current.path.empty() ? std::string(kNothingToPlay) : song);
  gui::SetGadgetText(kGadgetYearLabel, info);
  gui::SetGadgetText(kGadgetBpmLabel, FormatTwoDecimals(v.current.bpm) + " BPM " + plays);
}

}  // namespace

double BreakLoopSeconds(const SongRecord& current) {
  if (current.breakloopstart.empty()) return 0;
  return (ParseTime(current.breakloopend) - ParseTime(current.breakloopstart)) *
         static_cast<double>(current.breaklooprepeat);
}

double TransitionLength(const SongRecord& current, const SongRecord& next) {
  return BreakLoopSeconds(current) + current.breakend + current.breakcontinue -
         (current.breakstart - next.introprefix);
}

void AdvanceTransitionTick(TransitionTickState& state, double position, int64_t nowMillis) {
  if (state.startMillis == 0) state.startMillis = nowMillis;
  if (position != state.lastSecond && nowMillis - state.startMillis >= 1000) ++state.seconds;
  state.lastSecond = position;
}

double TransitionRemaining(double length, int64_t countedSeconds) {
  const double remaining = length - static_cast<double>(countedSeconds);
  return remaining < 0 ? 0 : remaining;
}

double DisplayedPosition(double position, int64_t skipLength, double skipBegin) {
  if (skipLength > 0 && position > skipBegin) return position - static_cast<double>(skipLength);
  return position;
}

int64_t SliderMaximum(const SongRecord& current, const SongRecord& next, bool lastRow, double songLength,
                      int64_t skipLength) {
  const double skip = static_cast<double>(skipLength);
  return static_cast<int64_t>(lastRow ? Round(songLength - skip)
                                      : Round(current.breakstart - next.introprefix - skip - 1));
}

int64_t SliderMinimum(const SongRecord& current, int64_t playlistPos) {
  return playlistPos > 0 ? static_cast<int64_t>(Round(current.introend)) : 0;
}

void UpdatePlayerStatus() {
  const TickView v = ReadView();
  const double position = SongPosition(v.current.channel);
  const int64_t played = gui::GetGadgetState(kGadgetPositionBar) -
                         gui::GetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMinimum);
  if (MixingFlag != 0) {
    ShowTransition(v, position, played);
  } else {
    ShowSong(v, played);
    if (NewSongFlag != 0) PublishNewSong(v);
  }
  // A stream dropped while a song plays on (the server's source time-out
  // after a pause, a dead LAME) comes back within a tick, not at the next song.
  RestartBroadcastIfDown(RestartPace::kUnlessJustFailed);
}
