// The render of a mix: the render mixer and its encoder, the render thread
// and the rebuild of playback afterwards.
#include "player/mix/render_mix.h"

#include <array>
#include <atomic>
#include <cassert>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/number_text.h"
#include "platform/os/clock.h"
#include "platform/os/date_format.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_engine.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/broadcast_restart.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_loading.h"

namespace {

// This file's part of the player's state record (player_state.h).
std::atomic<HENCODE>& g_renderEncoder = Player.render.Encoder;
uint32_t& g_asideMixer = Player.render.AsideMixer;
std::atomic<int>& g_progress = Player.render.Progress;

// How many pulls of the render mixer pass between two looks at the encoder.
constexpr int kPullsPerEncoderCheck = 64;

// TakeDecksOut: the decks' streams and the jingle out of the mixer (plugged
// streams are freed as they leave), no callback of theirs left armed and no
// deck preparation under way.
void TakeDecksOut() {
  TakeDecksOutOfTheMix();
  uint32_t jingle = 0;
  {
    auto lock = LockEngine();
    jingle = JingleStream;
  }
  if (jingle != 0) (void)BASS_Mixer_ChannelRemove(jingle);  // refused only when already out
  // The mix starts again at row 0: a jingle prepared for the song that
  // played is not the one that row's mix point needs.
  DropPreparedJingle();
}

// PrepareRowZero: `mixer` (stopped, empty) becomes MixerHandle holding the
// first row's song at position 0, the next song loaded and the transition
// armed: the same state, streams and effects that a new mix leaves, so the
// mix sounds the same on every mixer it is prepared on.
void PrepareRowZero(uint32_t mixer) {
  int deck = 0;
  int64_t firstId = 0;
  {
    auto lock = LockEngine();
    MixerHandle = mixer;
    PlaylistPos = 0;
    // A new mix has read the first two ids of an id list at this point.
    IdListIndex = 2;
    CurrentRate = kAudioPlaybackRate;
    BeatStep = 0;
    deck = CurrentDeck;
    firstId = PlaylistIds[0];
  }
  (void)BASS_ChannelSetPosition(mixer, 0, BASS_POS_BYTE);  // a mixer always rewinds
  LoadSongRecordById(deck, firstId, 0, 1);
  uint32_t stream = 0;
  {
    auto lock = LockEngine();
    stream = DeckRecord(deck).channel;
  }
  // Refused only for a song whose file did not open (stream 0), which the
  // deck record already shows.
  (void)BASS_Mixer_StreamAddChannel(mixer, stream, kPluggedSourceFlags);
  ApplyDampEffect(stream);
  SelectNextSong(0);
  SelectPlaylistRow(0);
  {
    auto lock = LockEngine();
    CurrentRate = kAudioPlaybackRate;
    MixBpm = static_cast<double>(static_cast<float>(ParseDecimal(PlaylistCell(0, kColOrigBpm))));
    BeatStep = 0;
  }
  // Arms the first transition and gives the next song its gain control; the
  // next song gets no second one here.
  ArmSongSyncs();
}

}  // namespace

std::string RenderCommandLine(std::string_view file) {
  return "lame -r -s 44.1 -m j -b 320 - \"" + os::NativePath(file) + "\"";
}

std::string DefaultRenderFileName(std::time_t when) {
  return AppFolder() + ToBackslashes("mixes/mix_") + os::FormatLocalDate("%yyyy-%mm-%dd_%hh-%ii-%ss", when) + ".mp3";
}

bool HasMp3Extension(std::string_view file) {
  const size_t slash = file.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == "mp3";
}

std::string RenderTargetProblem(const std::string& file) {
  // The box names the places as this machine writes them.
  const std::string path = os::NativePath(file);
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  switch (os::CheckFileTarget(file)) {
    case os::FileTargetProblem::kNone: return {};
    case os::FileTargetProblem::kFolderMissing: return "The folder " + folder + " does not exist.";
    case os::FileTargetProblem::kFolderNotWritable:
      return "No file can be written in the folder " + folder + ". Please choose another folder.";
    case os::FileTargetProblem::kNameTooLong: return "The file name is too long. Please choose a shorter name.";
    case os::FileTargetProblem::kIsFolder: return path + " is a folder. Please choose a file name.";
    case os::FileTargetProblem::kNotAFile: return path + " is not a file that can be written.";
    case os::FileTargetProblem::kNotWritable: return "The file " + path + " cannot be written.";
    case os::FileTargetProblem::kDiskFull: return "The disk of the folder " + folder + " is full.";
  }
  return {};
}

std::string RenderIncompleteText(const std::string& file) {
  return "Encoding failed before the end of the mix: the file " + os::NativePath(file) +
         " is incomplete. Please check that the disk has enough free space.";
}

std::string RenderProgressText(int percent) {
  return "\xE2\x96\xA0 Saving (" + std::to_string(percent) + "%), please wait..";
}

int RenderProgress() { return g_progress.load(); }

bool StartRender(const std::string& file, int waitMs) {
  assert(g_renderEncoder.load() == 0 && g_asideMixer == 0);
  const std::string command = RenderCommandLine(file);
  // The render mixer and its encoder stay apart from the mix until the
  // encoder is known to run, so a failed start changes nothing.
  const HSTREAM mixer = BASS_Mixer_StreamCreate(kAudioPlaybackRate, 2, kRenderMixerFlags);
  if (mixer == 0) return false;
  ApplyDampEffect(mixer);
  const HENCODE encoder = BASS_Encode_Start(mixer, command.c_str(), kRenderEncoderFlags, nullptr, nullptr);
  os::SleepMillis(waitMs);
  if (encoder == 0 || BASS_Encode_IsActive(encoder) == BASS_ACTIVE_STOPPED || !os::IsFile(file)) {
    // Undoing a start that failed: refused only for what is already gone.
    if (encoder != 0) (void)BASS_Encode_Stop(encoder);
    (void)BASS_StreamFree(mixer);
    return false;
  }

  uint32_t playback = 0;
  {
    auto lock = LockEngine();
    playback = MixerHandle;
  }
  if (playback != 0) RetireMixer(playback);
  TakeDecksOut();
  g_asideMixer = playback;
  g_renderEncoder = encoder;
  PrepareRowZero(mixer);
  g_progress = 0;
  return true;
}

void RenderMixThread() {
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  const HENCODE encoder = g_renderEncoder.load();
  std::array<char, 1024> scratch{};
  for (int pulls = 0; BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED; ++pulls) {
    // An encoder that has died (a full disk ends LAME) takes nothing more:
    // rendering the rest would only take time.
    if (pulls % kPullsPerEncoderCheck == 0 && (encoder == 0 || BASS_Encode_IsActive(encoder) == BASS_ACTIVE_STOPPED))
      break;
    {
      auto lock = LockEngine();
      if (PlaylistRowCount > 0) g_progress = static_cast<int>(PlaylistPos * 100 / PlaylistRowCount);
    }
    // The encoder on the mixer takes the same audio; the scratch copy is not used.
    if (BASS_ChannelGetData(mixer, scratch.data(), static_cast<DWORD>(scratch.size())) == static_cast<DWORD>(-1)) {
      break;  // the mixer is gone: nothing more can come
    }
  }
}

bool FinishRender() {
  const HENCODE encoder = g_renderEncoder.exchange(0);
  // The file is whole only when the encoder lived to the end of the mix and
  // its program ended well after its input did.
  bool complete = encoder != 0 && BASS_Encode_IsActive(encoder) == BASS_ACTIVE_PLAYING;
  if (encoder != 0) complete = BASS_Encode_Stop(encoder) != FALSE && complete;
  g_progress = -1;
  // The render may have passed the reserved row; its regeneration belongs to
  // the rendered copy, not to the mix that now starts again at row 0.
  RegenerateFlag = 0;

  uint32_t renderMixer = 0;
  {
    auto lock = LockEngine();
    renderMixer = MixerHandle;
  }
  TakeDecksOut();
  if (renderMixer != 0) (void)BASS_StreamFree(renderMixer);  // refused only when already freed

  const bool broadcasting = MixSettings.Broadcast != 0 && PlayerParamCount() == 0;
  if (broadcasting) {
    // The stream goes on from the new playback mixer: the old encoder fed
    // the mixer that is freed below.
    uint32_t encoder = 0;
    {
      auto lock = LockEngine();
      encoder = EncoderHandle;
    }
    if (encoder != 0) (void)BASS_Encode_Stop(encoder);  // refused only when already gone
  }
  if (g_asideMixer != 0) (void)BASS_StreamFree(g_asideMixer);  // refused only when already freed
  g_asideMixer = 0;

  const HSTREAM mixer = BASS_Mixer_StreamCreate(kAudioPlaybackRate, 2, kPlaybackMixerFlags);
  ApplyDampEffect(mixer);
  PrepareRowZero(mixer);
  NewSongFlag = 1;
  // Listeners keep their stream: the broadcast moves to the new mixer without
  // a box, as the status tick restarts a dropped one.
  if (broadcasting) StartBroadcastQuietly(mixer);
  return complete;
}
