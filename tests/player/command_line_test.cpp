// Program parameters: the accepted shapes and the test list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/program/command_line.h"
#include "player_fixture.h"

namespace {

// ParseSongId accepts only a plain run of decimal digits. A sign, surrounding space, an exponent,
// a hex prefix, trailing text or a value too large to fit all give no value. The twenty-digit case
// is larger than any 64-bit integer can hold.
TEST(ParseSongId, OnlyDecimalDigits) {
  EXPECT_EQ(ParseSongId("17"), 17);
  EXPECT_EQ(ParseSongId("0"), 0);
  for (const char* bad : {"", "-1", "+3", "17 ", " 17", "1e3", "17'--", "0x10", "99999999999999999999"}) {
    EXPECT_FALSE(ParseSongId(bad).has_value()) << bad;
  }
}

// Accepted conditions have one shape: a lowercase low bound, then AND, then a high bound, with
// nothing after it. The leading underscore may be a space or left out, and spaces may replace the
// underscores. A number may carry a minus sign, but it needs digits before the point and after it,
// so "1e3", ".5" and "125." fail.
TEST(ParseTestCondition, OnlyTheComposedShape) {
  struct Case {
    std::string text;
    bool ok;
    double low, high;
  };
  const std::vector<Case> cases = {
      {"_bpm>125_AND_bpm<131", true, 125, 131},
      {"_bpm>124.5_AND_bpm<130.5", true, 124.5, 130.5},
      {"_bpm>123.3399963379_AND_bpm<129.3399963379", true, 123.3399963379, 129.3399963379},
      {" bpm>-1 AND bpm<2", true, -1, 2},
      {"bpm>125_AND_bpm<131", true, 125, 131},
      {"", false, 0, 0},
      {"_bpm>125", false, 0, 0},
      {"_bpm>125_OR_1=1", false, 0, 0},
      {"_bpm>125_AND_bpm<131_OR_1=1", false, 0, 0},
      {"_bpm>125_AND_bpm<131;DROP_TABLE_music", false, 0, 0},
      {"_BPM>125_AND_BPM<131", false, 0, 0},
      {"_bpm>1e3_AND_bpm<131", false, 0, 0},
      {"_bpm>.5_AND_bpm<131", false, 0, 0},
      {"_bpm>125._AND_bpm<131", false, 0, 0},
  };
  // ASSERT_EQ stops at the first case whose acceptance differs, so cond is dereferenced only for
  // cases expected to parse.
  for (const Case& c : cases) {
    auto cond = ParseTestCondition(c.text);
    ASSERT_EQ(cond.has_value(), c.ok) << c.text;
    if (cond) {
      EXPECT_DOUBLE_EQ(cond->low, c.low);
      EXPECT_DOUBLE_EQ(cond->high, c.high);
    }
  }
}

// TearDown clears the shared parameter list so that one test's parameters never reach the next
// test.
class TestListTest : public PlayerTest {
 protected:
  void TearDown() override {
    PlayerCommandLine.clear();
    PlayerTest::TearDown();
  }
};

// Both bounds are exclusive: song 10 (125) and song 9 (131) drop out, and song 17 is the song
// under test. That leaves 8 (125.1) and 3 (130.9) in bpm order, each followed by 17, giving
// "8,17,3,17", all read with a single query.
TEST_F(TestListTest, OtherSongsInBpmOrderEachFollowedByTheSongUnderTest) {
  AddSongs({TestSong{.id = 17, .bpm = 128}, TestSong{.id = 3, .bpm = 130.9}, TestSong{.id = 8, .bpm = 125.1},
            TestSong{.id = 9, .bpm = 131}, TestSong{.id = 10, .bpm = 125}});
  PlayerCommandLine = {"17", "-1", "_bpm>125_AND_bpm<131"};
  EXPECT_TRUE(HasSongUnderTest());
  EXPECT_EQ(BuildTestList(), "8,17,3,17");
  EXPECT_EQ(TakeQueries(), (std::vector<std::string>{std::string(kTestListQuery)}));
}

// A condition matching no song, a song ID with trailing text, a condition with text after it, or a
// missing condition each give an empty list.
TEST_F(TestListTest, NoMatchOrBadParametersGiveAnEmptyList) {
  AddSongs({TestSong{.id = 17, .bpm = 128}, TestSong{.id = 3, .bpm = 129}});
  const std::vector<std::vector<std::string>> cases = {
      {"17", "-1", "_bpm>200_AND_bpm<210"},
      {"17 OR 1=1", "-1", "_bpm>125_AND_bpm<131"},
      {"17", "-1", "_bpm>125_AND_bpm<131)_OR_(1=1"},
      {"17", "-1"},
  };
  for (const auto& params : cases) {
    PlayerCommandLine = params;
    EXPECT_EQ(BuildTestList(), "") << params[0] << " " << (params.size() > 2 ? params[2] : "");
  }
}

// The count leaves out the program name, so three arguments give two parameters. An index past the
// end reads as an empty string. An empty first parameter or "-1" means no song under test.
TEST(PlayerParams, PositionsAndTestBehaviour) {
  char prog[] = "OrvelloPlayer", a[] = "", b[] = "x";
  char* argv[] = {prog, a, b};
  SetPlayerCommandLine(3, argv);
  EXPECT_EQ(PlayerParamCount(), 2);
  EXPECT_EQ(PlayerParam(0), "");
  EXPECT_EQ(PlayerParam(1), "x");
  EXPECT_EQ(PlayerParam(2), "");
  EXPECT_FALSE(HasSongUnderTest());
  PlayerCommandLine = {"-1"};
  EXPECT_FALSE(HasSongUnderTest());
  PlayerCommandLine = {"abc"};
  EXPECT_TRUE(HasSongUnderTest());  // an ID-list test whose list is empty
  // There is no fixture here, so the test clears the parameters itself.
  PlayerCommandLine.clear();
}

}  // namespace
