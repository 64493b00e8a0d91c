// The deck preparation thread and the guard at the mix point.
#include "player/mix/deck_preparation.h"
#include "player/mix/position_syncs.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "common/audio_library.h"
#include "platform/os/thread_priority.h"
#include "player/mix/song_end.h"
#include "player/mix/transition_engine.h"
#include "player/program/player_state.h"
#include "player/songs/next_song.h"

namespace {

// The queue of posted preparations. Owner: this file; `m` guards every field.
// `posted` counts posts, `finished` completed runs; the thread runs one
// preparation per post, in order.
struct Preparation {
  std::mutex m;
  std::condition_variable work;  // the thread waits here for a post or stop
  std::condition_variable done;  // waiters for `finished` to reach `posted`
  uint64_t posted = 0;
  uint64_t finished = 0;
  bool stop = false;
  bool paused = false;  // the Pause button holds BusyFlag (MarkMixPaused)
  std::function<void()> hold;  // the tests' hold, run before each preparation
  std::thread thread;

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

  void SetHold(std::function<void()> h) {
    std::lock_guard<std::mutex> lock(m);
    hold = std::move(h);
  }

  void Post() {
    std::lock_guard<std::mutex> lock(m);
    ++posted;
    if (!thread.joinable()) {
      stop = false;
      thread = std::thread([this] { Run(); });
    }
    work.notify_one();
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(m);
    done.wait(lock, [this] { return finished == posted; });
  }

  // Ready: the preparation that was posted last has finished.
  bool Ready() {
    std::lock_guard<std::mutex> lock(m);
    return finished == posted;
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
std::atomic<uint64_t> g_late_mix_points{0};

// OnPreparationGuardSync: the current song reaches its break begin. When its
// preparation is still running, the mixing thread waits for it here (without
// EngineMutex, which the preparation needs); the mix point and beat step
// that the preparation arms at this same position run right after.
void OnPreparationGuardSync(HSYNC, DWORD, DWORD, void*) {
  if (g_preparation.Ready()) return;
  g_late_mix_points.fetch_add(1);
  g_preparation.Wait();
}

}  // namespace

void PrepareFollowingDeck() {
  while (true) {
    SelectNextSong(0);
    uint32_t current = 0;
    bool follows = false;
    {
      auto lock = LockEngine();
      follows = !Decks[static_cast<size_t>(NextDeck)].path.empty();
      current = Decks[static_cast<size_t>(CurrentDeck)].channel;
    }
    if (!follows) return;
    // A stream that has played to its end never reaches its mix point: the
    // song after it comes in now instead, or the mix would fall silent.
    if (BASS_ChannelIsActive(current) != BASS_ACTIVE_STOPPED) {
      ArmSongSyncs();
      return;
    }
    StartFollowingSongAtOnce();
  }
}

void PostDeckPreparation() {
  if (IsDecodingMixer(MixerHandle)) {
    PrepareFollowingDeck();
    NewSongFlag = 1;
    BusyFlag = 0;
    return;
  }
  const SongRecord& current = Decks[static_cast<size_t>(CurrentDeck)];
  // Set before the preparation can arm anything at the same position, so it
  // runs first there.
  BASS_Mixer_ChannelSetSync(current.channel, kPositionSyncType, SongBytes(current.channel, current.breakstart),
                            OnPreparationGuardSync, nullptr);
  g_preparation.Post();
}

void WaitForDeckPreparation() { g_preparation.Wait(); }

void TakeDecksOutOfTheMix() {
  for (int pass = 0; pass < 2; ++pass) {
    RemoveAllSyncs();
    uint32_t current = 0, next = 0;
    {
      auto lock = LockEngine();
      current = Decks[static_cast<size_t>(CurrentDeck)].channel;
      next = Decks[static_cast<size_t>(NextDeck)].channel;
    }
    if (current != 0) BASS_Mixer_ChannelRemove(current);
    if (next != 0) BASS_Mixer_ChannelRemove(next);
    if (pass == 0) WaitForDeckPreparation();
  }
  // Only now: a pre-roll or mix point that ran before the decks were
  // unplugged would have set it again.
  MixingFlag = 0;
}

void MarkMixPaused(bool paused) { g_preparation.MarkPaused(paused); }

void SetDeckPreparationHold(std::function<void()> hold) { g_preparation.SetHold(std::move(hold)); }

void StopDeckPreparation() { g_preparation.Stop(); }

uint64_t LateMixPoints() { return g_late_mix_points.load(); }
