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

// Where the hand-over out of the current song stands; the song is known by
// its stream, the one that was current when the preparation was posted (or,
// after a hand-over at once, the song that came in then).
enum class HandOver {
  kLoading,    // the next deck is being loaded
  kArming,     // its transition is being armed; the guard waits for that
  kArmed,      // armed, or nothing follows: the mix point runs as it is
  kPlayingOn,  // the guard gave up: the song plays on to its song end
  kReady,      // playing on, the next deck loaded: the song end hands over
  kOverdue,    // past its song end, or played out: the next song comes in once loaded
  kDone,       // handed over, or nothing to hand over to
};

// What the preparation does once it has loaded the next deck.
enum class AfterLoading {
  kArm,             // arm the transition (and make the jingle ready)
  kLeaveToSongEnd,  // the late song end hands over
  kHandOverNow,     // start the next song at once, then prepare the one after it
  kNothing,         // nothing follows
};

// The queue of posted preparations and the hand-over they serve. Owner: this
// file; `m` guards every field and is never held while EngineMutex is taken
// (the song end posts with EngineMutex held). `posted` counts posts,
// `finished` completed runs; the thread runs one preparation per post, in
// order.
struct Preparation {
  std::mutex m;
  std::condition_variable work;   // the thread waits here for a post or stop
  std::condition_variable done;   // waiters for `finished` to reach `posted`
  std::condition_variable armed;  // the guard waits here for the arming
  uint64_t posted = 0;
  uint64_t finished = 0;
  bool stop = false;
  bool paused = false;  // the Pause button holds BusyFlag (MarkMixPaused)
  uint32_t retired = 0;  // the mixer last stopped for good (RetireMixer)
  std::function<void()> hold;  // the tests' hold, run before each preparation
  std::thread thread;
  uint32_t song = 0;  // the current song's stream whose hand-over `stage` tells
  HandOver stage = HandOver::kDone;
  std::atomic<uint64_t> late{0};
  std::atomic<uint64_t> missed{0};

  ~Preparation() { Stop(); }

  void Run() {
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

  void MarkPaused(bool isPaused) {
    std::lock_guard<std::mutex> lock(m);
    paused = isPaused;
    BusyFlag = (paused || finished < posted) ? 1 : 0;
  }

  void Retire(uint32_t mixer) {
    std::lock_guard<std::mutex> lock(m);
    retired = mixer;
  }

  // Resume: `mixer` plays again when it has run dry, unless the Pause button
  // or a new mix stopped it. Held under `m`, so neither can come between the
  // look and the start.
  void Resume(uint32_t mixer) {
    std::lock_guard<std::mutex> lock(m);
    if (paused || mixer == retired || BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED) return;
    // Refused only for a mixer freed meanwhile, which a new mix has replaced.
    (void)BASS_ChannelPlay(mixer, FALSE);
  }

  void SetHold(std::function<void()> h) {
    std::lock_guard<std::mutex> lock(m);
    hold = std::move(h);
  }

  // Post: one more preparation, for the hand-over out of `current`.
  void Post(uint32_t current, HandOver at) {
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

  // Follow: the preparation under way goes on for `current`, which has just
  // come in without a transition.
  void Follow(uint32_t current) {
    std::lock_guard<std::mutex> lock(m);
    song = current;
    stage = HandOver::kLoading;
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(m);
    done.wait(lock, [this] { return finished == posted; });
  }

  // Loaded: the preparation for `current` has loaded the next deck (or found
  // that nothing follows); what it does next. `ended`: the current song has
  // played to its end.
  AfterLoading Loaded(uint32_t current, bool follows, bool ended) {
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

  // Armed: the transition out of `current` is armed.
  void Armed(uint32_t current) {
    std::lock_guard<std::mutex> lock(m);
    if (song != current || stage != HandOver::kArming) return;
    stage = HandOver::kArmed;
    armed.notify_all();
  }

  // The guard's longest wait (SetMixPointWait).
  std::chrono::milliseconds mixPointWait = kMixPointWait;

  // AtMixPoint: the guard of `current`. Waits (at most mixPointWait) for the
  // transition to be armed; true when it gave up and the song plays on.
  bool AtMixPoint(uint32_t current) {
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

  // AtSongEnd: the song end of `current` after its guard gave up; true when
  // the next deck is loaded, so the song end hands over now.
  bool AtSongEnd(uint32_t current) {
    std::lock_guard<std::mutex> lock(m);
    if (song != current) return false;
    if (stage == HandOver::kReady) {
      stage = HandOver::kDone;
      return true;
    }
    if (stage == HandOver::kPlayingOn) stage = HandOver::kOverdue;
    return false;
  }

  void Stop() {
    std::thread ending;
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
      work.notify_one();
      ending = std::move(thread);
    }
    if (ending.joinable()) ending.join();
  }
};

Preparation g_preparation;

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
  const double end = current.breakend + current.breakcontinue - kSongEndLead;
  SyncSlots[kSlotSongEnd] = BASS_Mixer_ChannelSetSync(stream, kPositionSyncType, SongBytes(stream, end),
                                                      OnLateSongEndSync, SyncUserValue(stream));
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
  if (IsDecodingMixer(MixerHandle)) {
    PrepareFollowingDeck();
    NewSongFlag = 1;
    BusyFlag = 0;
    return;
  }
  const SongRecord& current = CurrentDeckRecord();
  if (currentPlayedOut) {
    g_preparation.Post(current.channel, HandOver::kOverdue);
    return;
  }
  GuardMixPoint(current.channel, current.breakstart);
  g_preparation.Post(current.channel, HandOver::kLoading);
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
