// The hand-over at the song end over whole playlists: a finite playlist ends
// after its last song, an endless one reaches the reserved row and asks for
// the playlist to be rebuilt.
#include <cmath>

#include "common/audio_library.h"
#include "player/mix/playlist_regeneration.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"
#include "transition_harness.h"

namespace {

TEST_F(TransitionTest, FinitePlaylistEndsAfterItsLastSong) {
  const FixtureSong first = EvenSong(1.0, 0), last = EvenSong(1.0, 1);
  PrepareMix(AddSongs({first, last}));
  const std::vector<float> pcm = Render(1024);
  // The last song entered at 4.8 s at its 0.4 s and played to its file end.
  const double expected = std::floor(Frames(4.8)) + std::floor(Frames(last.length)) - std::floor(Frames(0.4));
  EXPECT_EQ(static_cast<double>(pcm.size() / 2), expected);
  EXPECT_EQ(FindClicks(pcm, 1).size(), 64u);
  // The song end set the mixer's position to 0 at the frame it ran before
  // (the first song's 7.975 s): the mixer counts the frames from there.
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  const uint64_t sinceSongEnd = pcm.size() / 2 - SongBytesAt(8.0 - 0.025) / 8;
  EXPECT_EQ(BASS_ChannelGetPosition(mixer, BASS_POS_BYTE), sinceSongEnd * 8);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 1);
  EXPECT_TRUE(Decks[static_cast<size_t>(NextDeck)].path.empty());
  EXPECT_FALSE(Decks[static_cast<size_t>(CurrentDeck)].path.empty());
  EXPECT_EQ(NewSongFlag.load(), 1);
  EXPECT_EQ(MixingFlag.load(), 0);
  EXPECT_EQ(BusyFlag.load(), 0);
  EXPECT_EQ(RegenerateFlag.load(), 0);
}

// An id list long enough for the whole playlist (999 rows), started at row
// 996: two transitions later the mix stands on the reserved row 998, nothing
// follows it and the regeneration is asked for.
TEST_F(TransitionTest, EndlessPlaylistReachesTheReservedRowAndAsksForRegeneration) {
  const auto ids = AddSongs({EvenSong(1.0, 0), EvenSong(1.0, 1)});
  std::vector<int64_t> list;
  for (int i = 0; i < 999; ++i) list.push_back(ids[static_cast<size_t>(i % 2)]);
  PrepareMix(list, true, 996);
  ASSERT_EQ(PlaylistTableRowCount(), 999);
  const std::vector<float> pcm = Render(4096);
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
  EXPECT_EQ(left.size() + right.size(), 3 * 64u);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, kReservedPlaylistRow);
  EXPECT_TRUE(Decks[static_cast<size_t>(NextDeck)].path.empty());
  EXPECT_EQ(RegenerateFlag.load(), 1);
  EXPECT_EQ(MixingFlag.load(), 0);
}

// The reserved row's song keeps the skip its song end armed while the
// playlist is rebuilt from it, also when the rebuilt playlist holds that
// song alone (the id list has run out), so no transition is armed after it.
TEST_F(TransitionTest, ARebuiltPlaylistKeepsTheReservedSongsSkip) {
  FixtureSong a = EvenSong(1.0, 0), b = EvenSong(1.0, 1);
  LengthenBody(a, 2.0);
  a.skipstart = a.introend + 0.5;
  a.skipend = a.skipstart + 1.0;
  a.clicks.push_back({a.skipstart + 0.5, 0, 0.5f});  // heard only when the skip is not taken
  const auto ids = AddSongs({a, b});
  std::vector<int64_t> list;
  for (int i = 0; i < 999; ++i) list.push_back(ids[static_cast<size_t>(i % 2)]);
  PrepareMix(list, true, 996);
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  std::vector<float> pcm, block(2 * 256);
  const auto pull = [&] {
    const DWORD got = BASS_ChannelGetData(mixer, block.data(), static_cast<DWORD>(block.size() * sizeof(float)));
    if (got == DWORD(-1) || got == 0) return false;
    pcm.insert(pcm.end(), block.begin(), block.begin() + got / sizeof(float));
    return true;
  };
  const auto reservedRowReached = [] {
    auto lock = LockEngine();
    return PlaylistPos == kReservedPlaylistRow;
  };
  // To the reserved row's song end, which lies half a second before that
  // song's skip; the status tick rebuilds the playlist there.
  while (!reservedRowReached() && pull()) {
  }
  ASSERT_TRUE(reservedRowReached());
  ASSERT_EQ(RegenerateFlag.load(), 1);
  RegeneratePlaylist();
  ASSERT_EQ(PlaylistTableRowCount(), 1) << "the id list has run out";
  while (pull()) {
  }
  // Row 996's and the reserved row's beats, neither's skipped click.
  EXPECT_EQ(FindClicks(pcm, 0).size(), 2u * 64u);
  EXPECT_EQ(FindClicks(pcm, 1).size(), 64u);
}

}  // namespace
