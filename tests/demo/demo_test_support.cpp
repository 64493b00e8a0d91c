/*
 * Generates demo collections into per-process scratch folders and reads back what they contain:
 * SQLite rows as texts with each value's storage class, WAV or MP3 audio summed to one float per
 * frame, and the attack of a hit near a given frame. Every scratch folder is recorded in one
 * static object whose destructor deletes them all when the process ends. ReadRows runs each query
 * twice, once for the texts and once for typeof() of the same columns, and pairs the two runs row
 * by row.
 */
#include "demo_test_support.h"

#include <gtest/gtest.h>
#include <mpg123.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/os/sqlite_db.h"

namespace demo_test {

namespace {

// ScratchFolders: the folders this process made; removed when it ends, so
// that repeated runs do not pile up generated audio.
struct ScratchFolders {
  std::vector<std::filesystem::path> paths;
  ~ScratchFolders() {
    for (const auto& p : paths) {
      // The error_code overload does not throw, so a folder that cannot be removed does not end
      // the process from a destructor; the error is ignored.
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  }
};
// A static object, destroyed after main returns, so the folders outlive every test that uses them.
ScratchFolders scratch_folders;

}  // namespace

std::string ScratchFolder(const std::string& name) {
  // The process id in the name keeps two test processes running at once from sharing a folder.
  const std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "demo" /
                                    (name + "-" + std::to_string(static_cast<long>(getpid())));
  // Clears anything left by an earlier process that had the same id, so the folder starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  scratch_folders.paths.push_back(dir);
  return dir.string();
}

demo::DemoCollection Generate(const std::string& name, demo::DemoOptions options) {
  // The options arrive by value, so replacing out_folder leaves the caller's copy untouched.
  options.out_folder = ScratchFolder(name);
  demo::DemoCollection c;
  std::string error;
  // EXPECT rather than ASSERT: the collection is returned even after a failure, and the caller's
  // own checks then fail on it.
  EXPECT_TRUE(demo::GenerateDemoCollection(options, c, error)) << error;
  return c;
}

demo::DemoOptions ShortOptions(int songs, uint64_t seed, bool mp3) {
  demo::DemoOptions o;
  o.songs = songs;
  o.seed = seed;
  o.body_beats = 16;
  o.mp3 = mp3;
  o.jingles = 4;
  o.sleeve_size = 64;
  return o;
}

std::vector<Row> ReadRows(const std::string& db_path, const std::string& sql) {
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(db_path, os::DbOpenMode::kReadOnly)) << db_path;
  os::SqliteStatement st;
  EXPECT_TRUE(st.Prepare(db, sql)) << sql << ": " << db.ErrorText();
  std::vector<Row> rows;
  // IsPrepared guards the loop, so a query that failed to prepare yields no rows instead of
  // stepping an unprepared statement.
  while (st.IsPrepared() && st.Step() == os::StepResult::kRow) {
    Row row;
    for (int i = 0; i < st.ColumnCount(); ++i) row.text.push_back(st.ColumnText(i));
    rows.push_back(std::move(row));
  }
  st.Finish();
  // The storage class of each value, by the same query wrapped in typeof().
  os::SqliteStatement types;
  // Wrapping the query as a subquery lets ColumnName report the result's own column names, which
  // the typeof() query below then names.
  if (!rows.empty() && types.Prepare(db, "SELECT * FROM (" + sql + ")")) {
    const int n = types.ColumnCount();
    std::string typed = "SELECT ";
    // For "SELECT filename, continue FROM jingles" this builds SELECT typeof("filename"),
    // typeof("continue") FROM (SELECT filename, continue FROM jingles).
    for (int i = 0; i < n; ++i) typed += (i ? ", typeof(\"" : "typeof(\"") + types.ColumnName(i) + "\")";
    typed += " FROM (" + sql + ")";
    types.Finish();
    os::SqliteStatement st2;
    EXPECT_TRUE(st2.Prepare(db, typed)) << typed;
    size_t r = 0;
    // Types are matched to rows by position, so this relies on the second run returning rows in
    // the same order; r < rows.size() stops it from indexing past the rows already read.
    while (st2.IsPrepared() && st2.Step() == os::StepResult::kRow && r < rows.size()) {
      for (int i = 0; i < n; ++i) rows[r].type.push_back(st2.ColumnText(i));
      ++r;
    }
  }
  return rows;
}

Audio ReadWav(const std::string& path) {
  Audio a;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << path;
  if (!f) return a;
  a.rate = info.samplerate;
  a.channels = info.channels;
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(f, interleaved.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(got, info.frames);
  // Channels are summed, not averaged, so a stereo frame can reach twice one channel's amplitude.
  a.mono.resize(static_cast<size_t>(info.frames));
  for (sf_count_t i = 0; i < info.frames; ++i) {
    float sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += interleaved[static_cast<size_t>(i * info.channels + c)];
    a.mono[static_cast<size_t>(i)] = sum;
  }
  return a;
}

Audio DecodeMp3(const std::string& path) {
  Audio a;
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  EXPECT_NE(h, nullptr);
  if (!h) return a;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // Clearing every output format and then allowing only 44100 Hz stereo 32-bit float fixes the
  // layout that the loop below reads.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) {
    ADD_FAILURE() << "cannot open " << path;
    mpg123_delete(h);
    return a;
  }
  a.rate = 44100;
  a.channels = 2;
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    size_t done = 0;
    const int rc = mpg123_read(h, buffer.data(), buffer.size(), &done);
    const float* s = reinterpret_cast<const float*>(buffer.data());
    // Takes the floats in left/right pairs; i + 1 < count skips a lone float at the end of a read.
    for (size_t i = 0; i + 1 < done / sizeof(float); i += 2) a.mono.push_back(s[i] + s[i + 1]);
    if (rc == MPG123_DONE) break;
    // MPG123_NEW_FORMAT is accepted, so the format notice a read can return keeps the loop going.
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
      ADD_FAILURE() << "decode error in " << path << ": " << mpg123_plain_strerror(rc);
      break;
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
  return a;
}

int OnsetOffset(const std::vector<float>& mono, int64_t frame, int search, double& strength) {
  constexpr int kWindow = 32;
  // The energy of the first difference weights fast changes, so the attack of a kick rises sharply
  // while a slow tone adds little.
  auto energy = [&mono](int64_t from, int64_t to) {  // high-frequency energy of frames [from, to)
    double e = 0.0;
    // Starting at 1 keeps i - 1 in range, and windows past the end are cut short rather than read
    // out of bounds.
    for (int64_t i = std::max<int64_t>(from, 1); i < to && i < static_cast<int64_t>(mono.size()); ++i) {
      const double d = mono[static_cast<size_t>(i)] - mono[static_cast<size_t>(i - 1)];
      e += d * d;
    }
    return e;
  };
  int best = 0;
  double best_rise = -1e300;
  strength = 0.0;
  for (int o = -search; o <= search; ++o) {
    const int64_t at = frame + o;
    const double after = energy(at, at + kWindow);
    const double before = energy(at - kWindow, at);
    // The strict comparison keeps the earliest offset when two rises are equal; with search 441 at
    // 44100 Hz it looks 10 ms either way.
    if (after - before > best_rise) {
      best_rise = after - before;
      best = o;
      // The 1e-9 keeps the ratio finite after silence.
      strength = after / (before + 1e-9);
    }
  }
  return best;
}

bool HasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i]) return false;
  }
  return true;
}

bool IsStoredPath(const std::string& path, int folders, const std::vector<std::string>& extensions) {
  std::string rest = path;
  for (int i = 0; i < folders; ++i) {
    const size_t at = rest.find('\\');
    // With folders = 1, "Pop\\\\a.mp3" (two backslash characters) passes: the first backslash is
    // at 3, the two match, and "a.mp3" remains; a single backslash after the folder name fails.
    if (at == 0 || at == std::string::npos || rest.compare(at, 2, "\\\\") != 0) return false;
    rest.erase(0, at + 2);
  }
  if (rest.empty() || rest.find('\\') != std::string::npos) return false;
  for (const std::string& ext : extensions) {
    // The size check rejects a file name that is the extension alone.
    if (rest.size() > ext.size() && rest.ends_with(ext)) return true;
  }
  return false;
}

// Truncates toward zero: 0.99999 s gives 44099.559, so frame 44099.
int64_t FrameOfSeconds(double seconds) { return static_cast<int64_t>(seconds * 44100.0); }

}  // namespace demo_test
