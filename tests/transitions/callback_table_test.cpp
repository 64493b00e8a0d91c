// The position callbacks of one transition, row by row: on which stream each
// is armed, through which call, at which byte position, with which user
// value, and in which slot its handle is kept for RemoveAllSyncs; and the
// rows whose conditions do not hold are not armed at all.
#include <vector>

#include "player/mix/song_end.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_engine.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "transition_harness.h"

namespace {

constexpr int kNoSlot = -1;

// One expected row of the table.
struct Row {
  const char* name;
  SYNCPROC* proc;
  int slot;        // SyncSlots index that keeps it, or kNoSlot
  bool incoming;   // armed on the incoming song's stream (else the outgoing one's)
  uint64_t position;
  uint64_t user;
  bool core;       // armed with BASS_ChannelSetSync (else the mixer's call)
};

class CallbackTableTest : public TransitionTest {
 protected:
  // Streams of the two decks right after PrepareMix.
  void NoteStreams() {
    auto lock = LockEngine();
    outgoing_ = Decks[static_cast<size_t>(CurrentDeck)].channel;
    incoming_ = Decks[static_cast<size_t>(NextDeck)].channel;
  }
  // The sync calls of `proc`, in the order they were made.
  std::vector<EngineCall> SyncsOf(SYNCPROC* proc) {
    std::vector<EngineCall> out;
    for (const EngineCall& c : Calls()) {
      if (c.what == "sync" && c.proc == reinterpret_cast<void*>(proc)) out.push_back(c);
    }
    return out;
  }
  // CheckRow: exactly one sync of the row's callback, as the row says.
  void CheckRow(const Row& row) {
    SCOPED_TRACE(row.name);
    const auto syncs = SyncsOf(row.proc);
    ASSERT_EQ(syncs.size(), 1u);
    const EngineCall& c = syncs.front();
    EXPECT_EQ(c.handle, row.incoming ? incoming_ : outgoing_);
    EXPECT_EQ(c.position, row.position);
    EXPECT_EQ(static_cast<uint64_t>(c.value), row.user);
    EXPECT_EQ(c.type, static_cast<uint32_t>(BASS_SYNC_MIXTIME | BASS_SYNC_POS));
    EXPECT_EQ(c.core, row.core);
    EXPECT_NE(c.result, 0u);
    if (row.slot != kNoSlot) {
      auto lock = LockEngine();
      EXPECT_EQ(SyncSlots[static_cast<size_t>(row.slot)], c.result) << "slot " << row.slot;
    }
  }
  // The handle of the beat filter laid on the incoming stream, or 0.
  uint32_t BeatFilter() {
    for (const EngineCall& c : Calls()) {
      if (c.what == "fx" && c.handle == incoming_ && static_cast<DWORD>(c.value) == BASS_FX_BFX_BQF) {
        return static_cast<uint32_t>(c.position);
      }
    }
    return 0;
  }

  uint32_t outgoing_ = 0, incoming_ = 0;
};

// Every row armed: a skip and a break loop, mute, fade, continue time and a
// jingle on the outgoing song; a prestart and an intro loop on the incoming
// one; both beats with the beat filter on.
TEST_F(CallbackTableTest, EveryRowWithItsStreamPositionUserValueAndSlot) {
  MixSettings.BeatFilter = 1;
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  FixtureSong o = EvenSong(1.0, 0);
  o.skipstart = 3.65;
  o.skipend = 4.25;
  o.breakloopstart = o.breakstart + 0.8;
  o.breakloopend = o.breakstart + 1.6;
  o.breaklooprepeat = 1;
  CutSection(o, false, 24, kBeat);  // break 4.8 .. 7.2
  o.breakmute = 0.45;
  o.breakfade = 1;
  o.breakcontinue = 0.2;
  FixtureSong i = EvenSong(1.0, 1, kBeat, 0.6);  // intro 1.0 .. 4.2
  i.introprefix = 0.7;
  i.introloopstart = i.introstart + 0.8;
  i.introloopend = i.introstart + 1.6;
  i.introlooprepeat = 1;
  CutSection(i, true, 24, kBeat);
  PrepareMix(AddSongs({o, i}));
  LayJingle("1");
  NoteStreams();
  Render(1024);

  const double breakLength = o.breakend - o.breakstart;               // 2.4
  const double endTime = o.breakend + o.breakcontinue - 0.025;        // 7.375
  const double half = endTime - breakLength / 2;                      // 6.175
  const uint32_t filter = BeatFilter();
  ASSERT_NE(filter, 0u);
  const std::vector<Row> rows = {
      {"skip", &OnSongSkipSync, 18, false, SongBytesAt(3.65), SongBytesAt(4.25), true},
      {"mix point", &OnMixPointSync, 12, false, SongBytesAt(4.8), 0, false},
      // The pre-roll 0.7 s of played time before the break begin: the skip
      // of 0.6 s lies between, so 4.8 - 0.7 - 0.6.
      {"pre-roll", &OnPrerollSync, 1, false, SongBytesAt(3.5), 0, false},
      {"break mute", &OnBreakMuteSync, 4, false, SongBytesAt(o.breakend - o.breakmute), 0, false},
      {"beat filter end", &OnBeatFilterEndSync, 16, false, SongBytesAt(half), filter, false},
      {"break fade", &OnBreakFadeSync, kNoSlot, false, SongBytesAt(half), 1, false},  // 1.2 s rounded
      {"jingle start", &OnJingleStartSync, 14, false, SongBytesAt(o.breakend) - SongBytesAt(1.0), 0, false},
      {"song end", &OnSongEndSync, 6, false, SongBytesAt(endTime), filter, false},
      {"intro loop", &OnIntroLoopSync, kNoSlot, true, SongBytesAt(i.introloopend), SongBytesAt(i.introloopstart),
       false},
      {"break loop", &OnBreakLoopSync, kNoSlot, false, SongBytesAt(o.breakloopend), SongBytesAt(o.breakloopstart),
       false},
  };
  for (const Row& row : rows) CheckRow(row);

  // The beat steps: slot 2 at the break begin, armed right after the mix
  // point; then slot 0, re-armed 30 times, each step at the break begin plus
  // k + 1 beat intervals, all with the row's rate as the base rate.
  const auto steps = SyncsOf(&OnBeatTempoSync);
  ASSERT_EQ(steps.size(), 31u);
  const auto calls = Calls();
  size_t mixPointAt = calls.size(), firstStepAt = calls.size();
  for (size_t k = 0; k < calls.size(); ++k) {
    if (calls[k].what != "sync") continue;
    if (calls[k].proc == reinterpret_cast<void*>(&OnMixPointSync) && mixPointAt == calls.size()) mixPointAt = k;
    if (calls[k].proc == reinterpret_cast<void*>(&OnBeatTempoSync) && firstStepAt == calls.size()) firstStepAt = k;
  }
  EXPECT_LT(mixPointAt, firstStepAt);
  for (size_t j = 0; j < steps.size(); ++j) {
    SCOPED_TRACE("step " + std::to_string(j));
    EXPECT_EQ(steps[j].handle, outgoing_);
    EXPECT_FALSE(steps[j].core);
    EXPECT_EQ(steps[j].position, SongBytesAt(4.8 + kBeat * static_cast<double>(j)));
    EXPECT_EQ(static_cast<uint64_t>(steps[j].value), 44100u);
  }
  auto lock = LockEngine();
  EXPECT_EQ(SyncSlots[2], steps.front().result);
  EXPECT_EQ(SyncSlots[0], steps.back().result);
}

// Rows whose conditions fail are not armed: no skip length, no prestart, no
// overlapping beats (so no beat filter and a song end carrying 0), no mute,
// fade, continue time, jingle or loops.
TEST_F(CallbackTableTest, RowsWhoseConditionsFailAreNotArmed) {
  MixSettings.BeatFilter = 1;
  FixtureSong o = EvenSong(1.0, 0), i = EvenSong(1.0, 1);
  o.breakbeats = 0;
  PrepareMix(AddSongs({o, i}));
  NoteStreams();
  Render(1024);
  EXPECT_EQ(BeatFilter(), 0u);
  for (SYNCPROC* proc : {&OnSongSkipSync, &OnPrerollSync, &OnBreakMuteSync, &OnBeatFilterEndSync, &OnBreakFadeSync,
                         &OnJingleStartSync, &OnIntroLoopSync, &OnBreakLoopSync}) {
    EXPECT_TRUE(SyncsOf(proc).empty());
  }
  CheckRow({"mix point", &OnMixPointSync, 12, false, SongBytesAt(4.8), 0, false});
  CheckRow({"song end", &OnSongEndSync, 6, false, SongBytesAt(8.0 - 0.025), 0, false});
  EXPECT_EQ(SyncsOf(&OnBeatTempoSync).size(), 31u);
}

}  // namespace
