// Hostile songs in the middle of a three-song mix rendered through the real
// engine: a song that cannot play is passed over and the first song hands
// over to the third; a song with values beyond the editor's ranges, or a file
// at another sample rate, plays in its turn. Either way the output has no gap.
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/os/native_path.h"
#include "platform/os/process.h"
#include "platform/os/sqlite_db.h"
#include "player/program/player_state.h"
#include "transition_harness.h"

namespace fs = std::filesystem;

namespace {

// Level under every song, so that a silent stretch of output means that no
// song was playing.
constexpr float kFloor = 0.005f;

struct HostileCase {
  const char* name;
  const char* skipReason;  // the standard error's reason when the song is passed over; "" when it plays
  bool beatsCounted;       // the song keeps its 64 clicks on a 32-beat grid (no loops repeated)
  std::function<void(FixtureSong&)> song;
  // After the collection is written: the middle song's file and a read-write
  // connection to the song database.
  std::function<void(const std::string& file, os::SqliteDb& db)> damage;
};

void None(FixtureSong&) {}
void Untouched(const std::string&, os::SqliteDb&) {}

void Exec(os::SqliteDb& db, const std::string& sql) { ASSERT_TRUE(db.Exec(sql)) << sql << ": " << db.ErrorText(); }

void SetText(os::SqliteDb& db, const std::string& column, const std::string& value) {
  os::SqliteStatement st;
  ASSERT_TRUE(st.Prepare(db, "UPDATE music SET " + column + "=?1 WHERE id=2"));
  st.BindText(1, value);
  ASSERT_EQ(st.Step(), os::StepResult::kDone);
}

void Resize(const std::string& file, uintmax_t bytes) { fs::resize_file(file, bytes); }

// The file as a 16-bit WAV encoded to MP3 by lame, cut to half its size.
void TruncatedMp3(const std::string& file, os::SqliteDb& db) {
  SF_INFO in{};
  SNDFILE* src = sf_open(file.c_str(), SFM_READ, &in);
  ASSERT_NE(src, nullptr);
  std::vector<float> pcm(static_cast<size_t>(in.frames) * 2);
  sf_readf_float(src, pcm.data(), in.frames);
  sf_close(src);
  const std::string wav16 = file + ".16.wav", mp3 = fs::path(file).replace_extension(".mp3").string();
  SF_INFO out{};
  out.samplerate = in.samplerate;
  out.channels = 2;
  out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* dst = sf_open(wav16.c_str(), SFM_WRITE, &out);
  ASSERT_NE(dst, nullptr);
  sf_writef_float(dst, pcm.data(), in.frames);
  sf_close(dst);
  ASSERT_EQ(std::system(("lame --quiet -b 192 '" + wav16 + "' '" + mp3 + "'").c_str()), 0);
  Resize(mp3, fs::file_size(mp3) / 2);
  SetText(db, "filename", fs::path(mp3).filename().string());
}

std::string Marker(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "00.%07.4f", seconds);
  return text;
}

const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> cases = {
      {"ZeroByteFile", "audio stream does not open", true, None,
       [](const std::string& f, os::SqliteDb&) { Resize(f, 0); }},
      {"TruncatedWav", "markers beyond the end of the file", true, None,
       [](const std::string& f, os::SqliteDb&) { Resize(f, 4096); }},
      {"TruncatedMp3", "markers beyond the end of the file", true, None, TruncatedMp3},
      {"RandomBytes", "audio stream does not open", true, None,
       [](const std::string& f, os::SqliteDb&) {
         std::mt19937 random(5);
         std::ofstream out(f, std::ios::binary | std::ios::trunc);
         for (int i = 0; i < 65536; ++i) out.put(static_cast<char>(random()));
       }},
      {"MissingFile", "file missing", true, None, [](const std::string& f, os::SqliteDb&) { fs::remove(f); }},
      {"Folder", "not a regular file", true, None,
       [](const std::string& f, os::SqliteDb&) {
         fs::remove(f);
         fs::create_directory(f);
       }},
      {"NamedPipe", "not a regular file", true, None,
       [](const std::string& f, os::SqliteDb&) {
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       }},
      {"MarkersPastTheEnd", "markers beyond the end of the file", true, None,
       [](const std::string&, os::SqliteDb& db) { SetText(db, "breakend", "01.00.0000"); }},
      {"ReversedMarkers", "intro ends before it begins", true, None,
       [](const std::string&, os::SqliteDb& db) {
         Exec(db, "UPDATE music SET introstart=introend, introend=introstart WHERE id=2");
       }},
      {"LoopPastItsSection", "intro loop lies outside its section", true, None,
       [](const std::string&, os::SqliteDb& db) {
         SetText(db, "introloopstart", Marker(3.0));
         SetText(db, "introloopend", Marker(4.0));
         Exec(db, "UPDATE music SET introlooprepeat=1 WHERE id=2");
       }},
      {"BeatListOf200000", "more than 32 intro beats", true, None,
       [](const std::string&, os::SqliteDb& db) {
         std::string list;
         for (int k = 0; k < 200000; ++k) list += Marker(0.4 + k * 1e-4) + "\\n";
         SetText(db, "introbeatlist", list);
       }},
      {"RepeatOf2To31", "", false,
       [](FixtureSong& s) {
         s.introloopstart = s.introstart + 0.8;
         s.introloopend = s.introstart + 1.6;
       },
       [](const std::string&, os::SqliteDb& db) { Exec(db, "UPDATE music SET introlooprepeat=2147483648 WHERE id=2"); }},
      {"RepeatOf2To63Less1", "", false,
       [](FixtureSong& s) {
         s.breakloopstart = s.breakstart + 0.8;
         s.breakloopend = s.breakstart + 1.6;
       },
       [](const std::string&, os::SqliteDb& db) {
         Exec(db, "UPDATE music SET breaklooprepeat=9223372036854775807 WHERE id=2");
       }},
      {"FileAt48000Hz", "", true, [](FixtureSong& s) { s.rate = 48000; }, Untouched},
      {"FileAt22050Hz", "", true, [](FixtureSong& s) { s.rate = 22050; }, Untouched},
      {"BlobValues", "", true, None,
       [](const std::string&, os::SqliteDb& db) {
         Exec(db, "UPDATE music SET artist=x'00ff', title=x'ff00', genre=x'01', label=x'00', sleeve=x'2f00', "
                  "year=x'31', introfade=x'01', bpm=x'3132' WHERE id=2");
       }},
      {"MegabyteTitle", "", true, None,
       [](const std::string&, os::SqliteDb& db) { SetText(db, "title", std::string(1 << 20, 't')); }},
  };
  return cases;
}

class HostileSongTest : public TransitionTest, public ::testing::WithParamInterface<HostileCase> {};

// LongestSilence: the longest run of output frames in which neither channel
// reaches half the floor level.
size_t LongestSilence(const std::vector<float>& pcm) {
  size_t longest = 0, run = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const bool silent = std::abs(pcm[i]) < kFloor / 2 && std::abs(pcm[i + 1]) < kFloor / 2;
    run = silent ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST_P(HostileSongTest, MixPlaysOnWithoutAGap) {
  const HostileCase& c = GetParam();
  const bool skipped = *c.skipReason != 0;
  FixtureSong first = EvenSong(1.0, 0), middle = EvenSong(1.0, 1), last = EvenSong(1.0, skipped ? 1 : 0);
  c.song(middle);
  for (FixtureSong* s : {&first, &middle, &last}) {
    s->levels = {{0, s->length, 0, kFloor}, {0, s->length, 1, kFloor}};
  }
  const auto ids = AddSongs({first, middle, last});
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(os::SystemPath(folder_ + "database.sqlite"), os::DbOpenMode::kReadWrite));
    ASSERT_NO_FATAL_FAILURE(c.damage(musicDir_ + "song2.wav", db));
  }
  // The middle song is checked when its row is added to the playlist and
  // again, with its stream, when it is loaded to follow the first song.
  ::testing::internal::CaptureStderr();
  PrepareMix(ids);
  const std::vector<float> pcm = Render(4096, 200);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, skipped ? "Skipped song 2: " + std::string(c.skipReason) + "\n" : "");

  EXPECT_LT(LongestSilence(pcm), 4410u) << "a gap of more than 100 ms";
  {
    auto lock = LockEngine();
    // A song found unplayable while the playlist is built never gets a row;
    // one found so when its turn comes is passed over in the playlist.
    EXPECT_EQ(PlaylistPos, PlaylistRowCount - 1);
    EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, 3);
  }
  if (!c.beatsCounted) return;
  // Each song that played sounds its 64 clicks, the incoming intro beats on
  // the outgoing break beats.
  const size_t songs = skipped ? 2 : 3;
  const auto beats = SongBeats(pcm, std::vector<double>(songs, 1.0));
  for (size_t s = 0; s < songs; ++s) ASSERT_EQ(beats[s].size(), 64u) << "song " << s;
  for (size_t s = 1; s < songs; ++s) {
    const std::vector<Onset> intro(beats[s].begin(), beats[s].begin() + 32);
    const std::vector<Onset> outgoing(beats[s - 1].begin() + 32, beats[s - 1].end());
    const auto pairs = PairBeats(intro, outgoing);
    ASSERT_EQ(pairs.size(), 32u);
    for (const BeatPair& p : pairs) EXPECT_LT(std::abs(p.error), 2.0);
  }
  // Its own tempo once it has taken over, whatever its file's rate.
  const std::vector<Onset>& own = beats[songs - 1];
  for (size_t k = 33; k < 64; ++k) EXPECT_NEAR(own[k].frame - own[k - 1].frame, Frames(kBeat), 2.0) << k;
  if (!skipped) {
    for (size_t k = 33; k < 64; ++k) EXPECT_NEAR(beats[1][k].frame - beats[1][k - 1].frame, Frames(kBeat), 2.0) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, HostileSongTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
