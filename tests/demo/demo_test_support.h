// Helpers of the demo-collection tests: scratch folders, generated collections,
// table rows as texts, decoded audio and the onset measure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_collection/demo_collection.h"

namespace demo_test {

// ScratchFolder: an empty folder of its own for this test process, removed
// with everything in it when the process ends.
std::string ScratchFolder(const std::string& name);

// Generate: a collection in a new scratch folder; fails the test on error.
demo::DemoCollection Generate(const std::string& name, demo::DemoOptions options);

// ShortOptions: the tests' usual collection: `songs` short songs (32-beat
// intro, 16 beats, 32-beat break), seed `seed`, MP3s as asked.
demo::DemoOptions ShortOptions(int songs, uint64_t seed, bool mp3);

// Row: the columns of one result row as texts, with SQLite's type name of each.
struct Row {
  std::vector<std::string> text;
  std::vector<std::string> type;
};

// ReadRows: every row of `sql` on the database file at the system path `db`.
std::vector<Row> ReadRows(const std::string& db, const std::string& sql);

// Mono: an audio file's frames, left plus right, as floats; `rate` receives
// its sample rate and `channels` its channel count.
struct Audio {
  std::vector<float> mono;
  int rate = 0;
  int channels = 0;
};
Audio ReadWav(const std::string& native_path);
Audio DecodeMp3(const std::string& native_path);  // gapless, as the engine decodes

// OnsetOffset: where, within +-`search` frames of `frame`, the attack of a hit
// lies: the offset that maximises the rise of the signal's high-frequency
// energy (32-frame windows after against before). `strength` receives the
// ratio of the energy after to the energy before at that offset.
int OnsetOffset(const std::vector<float>& mono, int64_t frame, int search, double& strength);

// HasShape: `text` has the length of `shape` and, where `shape` holds '9',
// a digit; every other character of `shape` must match itself.
// HasShape("01.05.2500", "99.99.9999") is true.
bool HasShape(const std::string& text, const std::string& shape);

// IsStoredPath: a root-relative path as the tables store it: `folders` folder
// names (0 or 1), each followed by two backslashes, then a file name without
// backslashes that ends with one of `extensions`.
bool IsStoredPath(const std::string& path, int folders, const std::vector<std::string>& extensions);

// FrameOfSeconds: seconds to a frame, truncated, as the audio engine maps a
// marker time.
int64_t FrameOfSeconds(double seconds);

}  // namespace demo_test
