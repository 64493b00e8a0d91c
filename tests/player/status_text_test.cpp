// The texts the status tick publishes and its position arithmetic: info
// text, cast title, song-update encoding, now_playing.xml, plays text, the
// transition countdown and the slider range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "player/on_air/status_text.h"
#include "player/on_air/status_tick.h"

namespace {

// Builds a song record with only the fields that the info and cast texts read.
SongRecord Song(const std::string& artist, const std::string& title, int64_t year, const std::string& label,
                const std::string& catno, const std::string& country) {
  SongRecord s;
  s.artist = artist;
  s.title = title;
  s.year = year;
  s.label = label;
  s.catno = catno;
  s.country = country;
  return s;
}

// "©" precedes the text only when a shown year or a label is present. The year 1950 is left out
// while 1951 is shown. The cast bracket holds the info text with "©" dropped and ends with " ]".
// So "© 1999, …" becomes "[ 1999, … ]", and "CAT 1" becomes "[CAT 1 ]".
TEST(StatusText, InfoTextAndCastTitle) {
  struct Case {
    SongRecord song;
    const char* info;
    const char* cast;
  } cases[] = {
      {Song("ARTIST", "TITLE", 1999, "ACME", "AC 12", "UK"), "\xC2\xA9 1999, ACME (AC 12) / UK",
       "ARTIST - TITLE [ 1999, ACME (AC 12) / UK ]"},
      {Song("A", "T", 1950, "ACME", "", ""), "\xC2\xA9 ACME", "A - T [ ACME ]"},
      {Song("A", "T", 1951, "", "", ""), "\xC2\xA9 1951", "A - T [ 1951 ]"},
      {Song("A", "T", 0, "", "CAT 1", ""), "CAT 1", "A - T [CAT 1 ]"},
      {Song("A", "T", 0, "", "", "NL"), "NL", "A - T [NL ]"},
      {Song("A", "T", 2001, "", "X9", "DE"), "\xC2\xA9 2001X9 / DE", "A - T [ 2001X9 / DE ]"},
      {Song("A", "T", 0, "", "", ""), "", "A - T"},
      {Song("", "", 0, "", "", ""), "", " - "},
  };
  for (const auto& c : cases) {
    const std::string info = InfoText(c.song);
    EXPECT_EQ(info, c.info) << c.song.artist << "/" << c.song.year;
    EXPECT_EQ(CastTitle(c.song, info), c.cast) << c.info;
  }
  // The bracket is left out when the info text holds nothing but "©" and blanks.
  EXPECT_EQ(CastTitle(Song("A", "T", 0, "", "", ""), "\xC2\xA9 "), "A - T");
  // Artist and title made only of blanks give no cast title, even when a year and a label are set.
  EXPECT_FALSE(HasCastTitle(Song(" ", "  ", 1999, "L", "", "")));
  EXPECT_TRUE(HasCastTitle(Song("", "T", 0, "", "", "")));
}

// Space, "&", "#", "%", "+" and square brackets are escaped. Each UTF-8 byte becomes its own
// escape in upper-case hex. The marks in the sixth case pass through unchanged.
TEST(StatusText, SongUpdateAddressEncoding) {
  struct Case {
    const char* title;
    const char* encoded;
  } cases[] = {
      {"A - B", "A%20-%20B"},
      {"R&B", "R%26B"},
      {"No #1", "No%20%231"},
      {"100% + more", "100%25%20%2B%20more"},
      {"\xC3\x89T\xC3\x89", "%C3%89T%C3%89"},
      {"-._~!'()*/?@=$,:;", "-._~!'()*/?@=$,:;"},
      {"[ 1999 ]", "%5B%201999%20%5D"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SongUpdateTitleEncoded(c.title), c.encoded) << c.title;
  // The address already carries a query, so mode and song are appended with "&".
  EXPECT_EQ(SongUpdateAddress("http://radio.example/update?pass=x", "A & B"),
            "http://radio.example/update?pass=x&mode=updinfo&song=A%20%26%20B");
}

TEST(StatusText, PlaysTextNumbers) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{124, "124.00"}, {0.005, "0.01"}, {1234.5, "1,234.50"}, {44.46, "44.46"},
               {1234567.891, "1,234,567.89"}, {-1234.5, "-1,234.50"}};
  // Numbers are rounded to two decimals and grouped in thousands with commas, with the minus sign
  // ahead of the digits. 0.005 rounds up to 0.01.
  for (const auto& c : cases) EXPECT_EQ(FormatTwoDecimals(c.x), c.text) << c.x;
  EXPECT_EQ(PlaysText(125, "+0.81%", 44460), "(Plays at: 125.00 BPM | Pitch +0.81% | 44.46 kHz)");
}

TEST(StatusText, NowPlayingLinesByteForByte) {
  // The tab inside the title is dropped, and "&", "<" and ">" are escaped in the XML.
  SongRecord s = Song("A&B <LIVE>", "T\tONE & <TWO>", 1999, "ACME", "AC 12", "UK");
  s.genre = "HOUSE";
  s.path = "\\home\\me\\Music\\\\House\\\\a b.mp3";
  s.sleevepath = "\\home\\me\\Sleeves\\\\a.jpg";
  // Backslashes become slashes and doubled ones collapse into one. The file path keeps its closing
  // slash and the file name comes separately. Every line ends in CRLF.
  EXPECT_EQ(NowPlayingXml(s, "2026-12-31", "23:59:58"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<date>2026-12-31</date>\r\n"
            "<time>23:59:58</time>\r\n"
            "<filepath>/home/me/Music/House/</filepath>\r\n"
            "<filename>a b.mp3</filename>\r\n"
            "<sleeve>/home/me/Sleeves/a.jpg</sleeve>\r\n"
            "<artist>A&amp;B &lt;LIVE&gt;</artist>\r\n"
            "<title>TONE &amp; &lt;TWO&gt;</title>\r\n"
            "<year>1999</year>\r\n"
            "<label>ACME</label>\r\n"
            "<catno>AC 12</catno>\r\n"
            "<country>UK</country>\r\n"
            "<genre>HOUSE</genre>\r\n");
  // The year 1950 writes an empty year element. A path with no folder gives an empty file path,
  // and an unset sleeve gives an empty sleeve element.
  SongRecord old = Song("A", "T", 1950, "", "", "");
  old.path = "a.mp3";
  const std::string xml = NowPlayingXml(old, "d", "t");
  EXPECT_NE(xml.find("\r\n<filepath></filepath>\r\n<filename>a.mp3</filename>\r\n<sleeve></sleeve>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("\r\n<year></year>\r\n"), std::string::npos);
}

// The file is replaced whole, with the local date as year-day-month, and no
// temporary file is left beside it.
TEST(StatusText, NowPlayingFileReplacedWhole) {
  const std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "player" / "now_playing";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string folder = os::SystemPath(dir.string()) + "\\";
  // A 5000-byte file is put there first, so a write that only overwrote its start would leave old
  // bytes behind.
  std::ofstream(dir / "now_playing.xml") << std::string(5000, 'x');
  SongRecord s = Song("FIRST", "SONG", 2000, "", "", "");
  s.path = "\\m\\first.wav";
  ASSERT_TRUE(WriteNowPlaying(folder, s));
  s.title = "SECOND";
  ASSERT_TRUE(WriteNowPlaying(folder, s));
  const std::string got = os::ReadWholeFile((dir / "now_playing.xml").string()).value_or("");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%d-%m", &tm);
  // 56 characters cover the 38-character header, CRLF, "<date>" and a 10-character date.
  EXPECT_EQ(got.substr(0, 56), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<date>") + date);
  EXPECT_NE(got.find("<title>SECOND</title>\r\n"), std::string::npos);
  // The 13 lines of one record show that no content is left from the longer file.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 13);
  // Exactly one entry in the folder shows that no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  // A folder that does not exist makes the write fail instead of creating it.
  EXPECT_FALSE(WriteNowPlaying(folder + "missing\\", s));
}

SongRecord Markers(double introprefix, double introend, double breakstart, double breakend, double breakcontinue) {
  SongRecord s;
  s.introprefix = introprefix;
  s.introend = introend;
  s.breakstart = breakstart;
  s.breakend = breakend;
  s.breakcontinue = breakcontinue;
  return s;
}

// The countdown runs from the pre-roll (or mix point) to the song end, with
// the break loop's repeats; it counts a second only when the song's whole
// second moved and never during the transition's first second, and it
// stays at zero when the transition runs longer than computed.
TEST(StatusTick, TransitionCountdown) {
  SongRecord current = Markers(0, 20, 180, 196, 2);
  SongRecord next = Markers(4, 30, 200, 216, 0);
  // The length is 22 seconds without a break loop.
  EXPECT_DOUBLE_EQ(TransitionLength(current, next), 22);
  current.breakloopstart = "03.04.0000";
  current.breakloopend = "03.06.0000";
  current.breaklooprepeat = 3;
  // A loop from 3:04 to 3:06 lasts 2 seconds, and 3 repeats give 6. Adding those to the earlier 22
  // gives 28.
  EXPECT_DOUBLE_EQ(BreakLoopSeconds(current), 6);
  EXPECT_DOUBLE_EQ(TransitionLength(current, next), 28);

  struct Step {
    double position;
    int64_t millis;
    int64_t seconds;
  } steps[] = {
      {176, 10000, 0},  // first tick: the clock starts
      {177, 10500, 0},  // moved, but within the first second
      {178, 11000, 1},  // moved, a second after the start
      {178, 11500, 1},  // same second: no count
      {179, 12000, 2},
      {181, 12500, 3},  // a jump of two seconds still counts one
  };
  TransitionTickState state;
  for (const auto& s : steps) {
    AdvanceTransitionTick(state, s.position, s.millis);
    EXPECT_EQ(state.seconds, s.seconds) << s.position << " at " << s.millis;
  }
  // The clock's start stays at the first tick, 10000 ms.
  EXPECT_EQ(state.startMillis, 10000);
  EXPECT_DOUBLE_EQ(TransitionRemaining(28, 3), 25);
  // The remaining time is clamped at zero once the counted seconds pass the computed length.
  EXPECT_DOUBLE_EQ(TransitionRemaining(28, 40), 0);
}

TEST(StatusTick, SongPositionAndSliderRange) {
  struct PositionCase {
    double position;
    int64_t skip;
    double skipBegin;
    double shown;
  } positions[] = {{100, 0, 60, 100}, {100, 30, 60, 70}, {60, 30, 60, 60}, {59, 30, 60, 59}, {100, 30, 0, 70}};
  for (const auto& c : positions)
    EXPECT_DOUBLE_EQ(DisplayedPosition(c.position, c.skip, c.skipBegin), c.shown) << c.position << " " << c.skip;

  const SongRecord current = Markers(0, 20.5, 180.4, 196, 0);
  const SongRecord next = Markers(4, 30, 200, 216, 0);
  struct RangeCase {
    bool lastRow;
    double length;
    int64_t skip;
    int64_t maximum;
  } ranges[] = {{false, 240, 0, 175}, {false, 240, 30, 145}, {true, 240.4, 0, 240}, {true, 240.6, 30, 211}};
  for (const auto& c : ranges)
    EXPECT_EQ(SliderMaximum(current, next, c.lastRow, c.length, c.skip), c.maximum) << c.lastRow << " " << c.skip;
  EXPECT_EQ(SliderMinimum(current, 0), 0);
  // A nonzero second argument starts the slider at the intro end. The 20.5 end gives 20 here,
  // while 20.5001 gives 21 below.
  EXPECT_EQ(SliderMinimum(current, 1), 20);
  EXPECT_EQ(SliderMinimum(Markers(0, 20.5001, 0, 0, 0), 5), 21);
}

}  // namespace
