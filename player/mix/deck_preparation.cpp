// The deck preparation thread, the guard at the mix point and the hand-over
// without a transition when the guard gives up.
#include "player/mix/deck_preparation.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "common/audio_library.h"
#include "platform/os/thread_priority.h"
#include "player/mix/position_syncs.h"
#include "player/mix/song_end.h"
#include "player/mix/transition_engine.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
#include "player/songs/next_song.h"

namespace {

using HandOver = DeckPreparationState::HandOver;
using AfterLoading = DeckPreparationState::AfterLoading;

// This file's part of the player's state record (player_state.h).
DeckPreparationState& g_preparation = Player.preparation;

// OnLateSongEndSync: user value = the stream of the current song, which
// reached its break end plus continue time (less 25 ms) without a
// transition. When the next deck is loaded, the next song comes in now at
// its intro end and the one after it is prepared; otherwise the song plays
// on and the preparation starts the next one once it is loaded.
void OnLateSongEndSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  if (!g_preparation.AtSongEnd(static_cast<uint32_t>(SyncUserNumber(user)))) return;
  BusyFlag = 1;
  StartFollowingSongAtOnce();
  PrepareFollowingSong(false);
}

// ArmLateSongEnd: the song end of the current song `current` that has no
// transition: the next song comes in at its intro end. EngineMutex held, on
// the thread that mixes.
void ArmLateSongEnd(const SongRecord& current) {
  const uint32_t stream = current.channel;
  SyncSlots[kSlotSongEnd] = BASS_Mixer_ChannelSetSync(stream, kPositionSyncType, SongBytes(stream, SongEndTime(current)),
                                                      OnLateSongEndSync, SyncUserValue(stream));
}

// OnPreparationGuardSync: user value = the stream of the current song, which
// reaches its break begin. A preparation still under way there is waited
// for, briefly and without EngineMutex (which it needs); the mix point and
// beat step that it arms at this same position run right after. When it
// takes longer, the song plays on and its song end is armed instead.
void OnPreparationGuardSync(HSYNC, DWORD, DWORD, void* user) {
  const auto stream = static_cast<uint32_t>(SyncUserNumber(user));
  if (!g_preparation.AtMixPoint(stream)) return;
  auto lock = LockEngine();
  const SongRecord& current = CurrentDeckRecord();
  if (current.channel != stream) return;
  ArmLateSongEnd(current);
}

// GuardMixPoint: the guard at the break begin of `current` (the current
// song's stream), set before the preparation can arm anything at that
// position, so it runs first there.
void GuardMixPoint(uint32_t current, double breakBegin) {
  // Refused only for a stream in no mixer, whose mix point never comes.
  (void)BASS_Mixer_ChannelSetSync(current, kPositionSyncType, SongBytes(current, breakBegin), OnPreparationGuardSync,
                                  SyncUserValue(current));
}

// ReleasePlayedOnStream: an outgoing song left playing whose follower did
// not come (nothing could be loaded) leaves the mix as its song end would
// have taken it out.
void ReleasePlayedOnStream() {
  uint32_t playedOn = 0;
  {
    auto lock = LockEngine();
    playedOn = std::exchange(PlayedOnStream, 0);
  }
  // Not plugged any more when it has played to its end: nothing to take out.
  if (playedOn != 0) (void)BASS_Mixer_ChannelRemove(playedOn);
}

}  // namespace

DeckPreparationState::DeckPreparationState(SongEndHost& songEnd) { songEnd.postPreparation = &PostDeckPreparation; }

DeckPreparationState::~DeckPreparationState() { Stop(); }

void DeckPreparationState::Run() {
  // Woken by the song end on the mixing thread: it must not take the
  // processor from that thread, which still has the callback to finish.
  os::MakeThisThreadBackground();
  std::unique_lock<std::mutex> lock(m);
  while (true) {
    work.wait(lock, [this] { return stop || finished < posted; });
    if (finished == posted) return;  // stopped with nothing in hand
    const std::function<void()> held = hold;
    lock.unlock();
    if (held) held();
    PrepareFollowingDeck();
    lock.lock();
    ++finished;
    // The song end is over only now: the tick may publish the new song
    // from a next deck that is loaded and armed.
    if (finished == posted) {
      NewSongFlag = 1;
      if (!paused) BusyFlag = 0;
    }
    done.notify_all();
  }
}

void DeckPreparationState::MarkPaused(bool isPaused) {
  std::lock_guard<std::mutex> lock(m);
  paused = isPaused;
  BusyFlag = (paused || finished < posted) ? 1 : 0;
}

void DeckPreparationState::Retire(uint32_t mixer) {
  std::lock_guard<std::mutex> lock(m);
  retired = mixer;
}

void DeckPreparationState::Resume(uint32_t mixer) {
  std::lock_guard<std::mutex> lock(m);
  if (paused || mixer == retired || BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED) return;
  // Refused only for a mixer freed meanwhile, which a new mix has replaced.
  (void)BASS_ChannelPlay(mixer, FALSE);
}

void DeckPreparationState::SetHold(std::function<void()> h) {
  std::lock_guard<std::mutex> lock(m);
  hold = std::move(h);
}

void DeckPreparationState::Post(uint32_t current, HandOver at) {
  std::lock_guard<std::mutex> lock(m);
  song = current;
  stage = at;
  ++posted;
  if (!thread.joinable()) {
    stop = false;
    thread = std::thread([this] { Run(); });
  }
  work.notify_one();
}

void DeckPreparationState::Follow(uint32_t current, HandOver at) {
  std::lock_guard<std::mutex> lock(m);
  song = current;
  stage = at;
}

void DeckPreparationState::Wait() {
  std::unique_lock<std::mutex> lock(m);
  done.wait(lock, [this] { return finished == posted; });
}

DeckPreparationState::AfterLoading DeckPreparationState::Loaded(uint32_t current, bool follows, bool ended) {
  std::lock_guard<std::mutex> lock(m);
  const HandOver at = song == current ? stage : HandOver::kLoading;  // unguarded: GUI paths, decoding mixers
  AfterLoading next = !follows ? AfterLoading::kNothing : ended ? AfterLoading::kHandOverNow : AfterLoading::kArm;
  if (follows && at == HandOver::kPlayingOn) next = AfterLoading::kLeaveToSongEnd;
  if (follows && at == HandOver::kOverdue) next = AfterLoading::kHandOverNow;
  if (song == current) {
    stage = next == AfterLoading::kArm              ? HandOver::kArming
            : next == AfterLoading::kLeaveToSongEnd ? HandOver::kReady
            : at == HandOver::kLoading && next == AfterLoading::kNothing ? HandOver::kArmed
                                                                          : HandOver::kDone;
    armed.notify_all();
  }
  return next;
}

void DeckPreparationState::Armed(uint32_t current) {
  std::lock_guard<std::mutex> lock(m);
  if (song != current || stage != HandOver::kArming) return;
  stage = HandOver::kArmed;
  armed.notify_all();
}

bool DeckPreparationState::AtMixPoint(uint32_t current) {
  std::unique_lock<std::mutex> lock(m);
  if (song != current || (stage != HandOver::kLoading && stage != HandOver::kArming)) return false;
  late.fetch_add(1);
  armed.wait_for(lock, mixPointWait, [this] { return stage != HandOver::kLoading; });
  // Arming takes no query and no file: it is waited for to its end.
  armed.wait(lock, [this] { return stage != HandOver::kArming; });
  if (stage != HandOver::kLoading) return false;
  stage = HandOver::kPlayingOn;
  missed.fetch_add(1);
  return true;
}

bool DeckPreparationState::AtSongEnd(uint32_t current) {
  std::lock_guard<std::mutex> lock(m);
  if (song != current) return false;
  if (stage == HandOver::kReady) {
    stage = HandOver::kDone;
    return true;
  }
  if (stage == HandOver::kPlayingOn) stage = HandOver::kOverdue;
  return false;
}

void DeckPreparationState::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(m);
    stop = true;
    work.notify_one();
    ending = std::move(thread);
  }
  if (ending.joinable()) ending.join();
}

void PrepareFollowingDeck() {
  assert(!OnMixingThread());
  while (true) {
    SelectNextSong(0);
    uint32_t current = 0;
    bool follows = false;
    {
      auto lock = LockEngine();
      follows = !IncomingDeckRecord().path.empty();
      current = CurrentDeckRecord().channel;
    }
    // A stream that has played to its end never reaches its mix point.
    const bool ended = follows && BASS_ChannelIsActive(current) == BASS_ACTIVE_STOPPED;
    switch (g_preparation.Loaded(current, follows, ended)) {
      case AfterLoading::kNothing:
        ReleasePlayedOnStream();
        return;
      case AfterLoading::kLeaveToSongEnd:
        return;
      case AfterLoading::kArm:
        ArmSongSyncs();
        g_preparation.Armed(current);
        // After the arming: a jingle that is slow to open costs only itself.
        PrepareRowJingle();
        return;
      case AfterLoading::kHandOverNow:
        break;
    }
    StartFollowingSongAtOnce();
    uint32_t mixer = 0, incoming = 0;
    double breakBegin = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
      incoming = CurrentDeckRecord().channel;
      breakBegin = CurrentDeckRecord().breakstart;
    }
    if (!IsDecodingMixer(mixer)) {
      g_preparation.Resume(mixer);
      g_preparation.Follow(incoming);
      GuardMixPoint(incoming, breakBegin);
    }
  }
}

void PostDeckPreparation(bool currentPlayedOut) {
  assert(EngineLockHeld());
  const SongRecord& current = CurrentDeckRecord();
  // Where the hand-over out of the new current song starts. A long break loop
  // of the song before can have carried it past its own mix point, which then
  // never comes: it plays on to its song end, and the next song comes in
  // there, as when the guard gives up.
  HandOver at = HandOver::kLoading;
  if (currentPlayedOut) {
    at = HandOver::kOverdue;
  } else if (StreamPassed(current.channel, current.breakstart)) {
    at = HandOver::kPlayingOn;
    ArmLateSongEnd(current);
  }
  if (IsDecodingMixer(MixerHandle)) {
    // Prepared at once, on the pulling thread, through the same stages.
    g_preparation.Follow(current.channel, at);
    PrepareFollowingDeck();
    NewSongFlag = 1;
    BusyFlag = 0;
    return;
  }
  if (at == HandOver::kLoading) GuardMixPoint(current.channel, current.breakstart);
  g_preparation.Post(current.channel, at);
}

void WaitForDeckPreparation() {
  assert(!EngineLockHeld());
  g_preparation.Wait();
}

void TakeDecksOutOfTheMix() {
  assert(!EngineLockHeld());
  for (int pass = 0; pass < 2; ++pass) {
    RemoveAllSyncs();
    uint32_t current = 0, next = 0;
    {
      auto lock = LockEngine();
      current = CurrentDeckRecord().channel;
      next = IncomingDeckRecord().channel;
    }
    // Refused only for a stream in no mixer: already out.
    if (current != 0) (void)BASS_Mixer_ChannelRemove(current);
    if (next != 0) (void)BASS_Mixer_ChannelRemove(next);
    if (pass == 0) WaitForDeckPreparation();
  }
  // Only now: a pre-roll or mix point that ran before the decks were
  // unplugged would have set it again.
  MixingFlag = 0;
}

void MarkMixPaused(bool paused) { g_preparation.MarkPaused(paused); }

void RetireMixer(uint32_t mixer) {
  g_preparation.Retire(mixer);
  (void)BASS_ChannelStop(mixer);  // refused only for a mixer already freed
}

void SetDeckPreparationHold(std::function<void()> hold) { g_preparation.SetHold(std::move(hold)); }

void StopDeckPreparation() { g_preparation.Stop(); }

uint64_t LateMixPoints() { return g_preparation.late.load(); }

uint64_t MissedMixPoints() { return g_preparation.missed.load(); }

void SetMixPointWait(std::chrono::milliseconds wait) {
  std::lock_guard<std::mutex> lock(g_preparation.m);
  g_preparation.mixPointWait = wait;
}
