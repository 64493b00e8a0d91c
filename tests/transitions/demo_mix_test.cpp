// The demo collection as a mix: its songs (with their prestarts, loops,
// skips, mutes and continue times) hand over one to the next without a gap,
// and the transition's callbacks can all be taken back.
#include <cmath>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "platform/os/native_path.h"
#include "player/mix/transition_engine.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_database.h"
#include "tests/player/mix_collection.h"
#include "tools/demo_collection/demo_collection.h"
#include "transition_harness.h"

namespace {

TEST_F(TransitionTest, DemoCollectionPlaysAsOneContinuousMix) {
  demo::DemoCollection collection;
  ASSERT_NO_FATAL_FAILURE(MakeMixCollection(folder_ + "demo", 4, 5, collection));
  PathConfig.MusicPath = collection.roots.music;
  MixSettings.BeatFilter = 1;
  MixSettings.Damp = 1;
  ASSERT_TRUE(OpenSongDatabase(collection.data_folder + "database.sqlite"));
  PrepareMix({1, 2, 3, 4});
  const std::vector<float> pcm = Render(4096, 600);
  {
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistPos, 3);
    EXPECT_TRUE(Decks[static_cast<size_t>(NextDeck)].path.empty());
  }
  // Four songs, each plugged once (the first by the new mix).
  int plugged = 0;
  for (const EngineCall& c : Calls()) plugged += c.what == "plug" && c.handle != 0 ? 1 : 0;
  EXPECT_EQ(plugged, 4);
  // No stretch of a quarter second without sound between the first sound
  // and the end of the last song.
  size_t first = 0;
  while (first < pcm.size() && pcm[first] == 0.0f) ++first;
  size_t quiet = 0, longest = 0;
  for (size_t i = first; i + 1 < pcm.size(); i += 2) {
    const bool silent = std::abs(pcm[i]) < 1e-4f && std::abs(pcm[i + 1]) < 1e-4f;
    quiet = silent ? quiet + 1 : 0;
    if (quiet > longest) longest = quiet;
  }
  EXPECT_LT(static_cast<double>(longest), Frames(0.25)) << "a gap of " << longest << " frames";
}

// RemoveAllSyncs takes back every stored callback: no mix point, no skip,
// no pre-roll runs, and the first song plays alone to its end.
TEST_F(TransitionTest, RemovedSyncsNeverRun) {
  MixSettings.Shorten = 0;
  FixtureSong outgoing = EvenSong(1.0, 0);
  outgoing.skipstart = 3.65;
  outgoing.skipend = 4.25;
  FixtureSong incoming = EvenSong(1.0, 1, kBeat, 0.6);
  incoming.introprefix = 0.7;
  PrepareMix(AddSongs({outgoing, incoming}));
  RemoveAllSyncs();
  const std::vector<float> pcm = Render(1024);
  EXPECT_EQ(static_cast<double>(pcm.size() / 2), std::floor(Frames(outgoing.length)));
  EXPECT_TRUE(FindClicks(pcm, 1).empty());
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 0);
  EXPECT_EQ(MixingFlag.load(), 0);
  for (int slot : {1, 2, 12, 18}) EXPECT_NE(SyncSlots[static_cast<size_t>(slot)], 0u) << "slot " << slot;
}

}  // namespace
