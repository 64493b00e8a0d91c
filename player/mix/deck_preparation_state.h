// The deck preparation's own state: the queue of posted preparations, the
// thread that runs them and where the hand-over out of the current song
// stands. Only deck_preparation.cpp reads or writes it (its routines and the
// guard at the mix point); the type stands apart so that the player's state
// record can hold it.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "player/mix/song_end_host.h"

// kMixPointWait: the longest the mixing thread waits at a mix point for the
// preparation of its next deck: half the buffer of at least 500 ms that lies
// ahead of the output device, so the wait is never heard.
inline constexpr std::chrono::milliseconds kMixPointWait{250};

// The queue of posted preparations and the hand-over they serve. `m` guards
// every field and is never held while EngineMutex is taken (the song end
// posts with EngineMutex held). `posted` counts posts, `finished` completed
// runs; the thread runs one preparation per post, in order.
struct DeckPreparationState {
  // Where the hand-over out of the current song stands; the song is known by
  // its stream, the one that was current when the preparation was posted
  // (or, after a hand-over at once, the song that came in then).
  enum class HandOver {
    kLoading,    // the next deck is being loaded
    kArming,     // its transition is being armed; the guard waits for that
    kArmed,      // armed, or nothing follows: the mix point runs as it is
    kPlayingOn,  // the guard gave up, or the song came in past its break
                 // begin: it plays on to its song end
    kReady,      // playing on, the next deck loaded: the song end hands over
    kOverdue,    // past its song end, or came in past it: the next song comes in once loaded
    kDone,       // handed over, or nothing to hand over to
  };

  // What the preparation does once it has loaded the next deck.
  enum class AfterLoading {
    kArm,             // arm the transition (and make the jingle ready)
    kLeaveToSongEnd,  // the late song end hands over
    kHandOverNow,     // start the next song at once, then prepare the one after it
    kNothing,         // nothing follows
  };

  // Fills in `songEnd`, the song end's way to post a preparation, before any
  // song can end.
  explicit DeckPreparationState(SongEndHost& songEnd);
  // Stops the thread, so it never outlives the state it works on.
  ~DeckPreparationState();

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
  // The guard's longest wait (SetMixPointWait).
  std::chrono::milliseconds mixPointWait = kMixPointWait;

  void Run();
  void MarkPaused(bool isPaused);
  void Retire(uint32_t mixer);
  // Resume: `mixer` plays again when it has run dry, unless the Pause button
  // or a new mix stopped it. Held under `m`, so neither can come between the
  // look and the start.
  void Resume(uint32_t mixer);
  void SetHold(std::function<void()> h);
  // Post: one more preparation, for the hand-over out of `current`.
  void Post(uint32_t current, HandOver at);
  // Follow: the preparation under way (or run at once, for a decoding
  // mixer) goes on for `current`, which has just come in, its hand-over
  // standing `at`.
  void Follow(uint32_t current, HandOver at = HandOver::kLoading);
  void Wait();
  // Loaded: the preparation for `current` has loaded the next deck (or found
  // that nothing follows); what it does next. `ended`: the current song has
  // played to its end.
  AfterLoading Loaded(uint32_t current, bool follows, bool ended);
  // Armed: the transition out of `current` is armed.
  void Armed(uint32_t current);
  // AtMixPoint: the guard of `current`. Waits (at most mixPointWait) for the
  // transition to be armed; true when it gave up and the song plays on.
  bool AtMixPoint(uint32_t current);
  // AtSongEnd: the song end of `current` after its guard gave up; true when
  // the next deck is loaded, so the song end hands over now.
  bool AtSongEnd(uint32_t current);
  void Stop();
};
