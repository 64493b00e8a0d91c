// orvello-demo-collection: fills a program folder with a generated demo
// collection (songs, sleeves, jingles, their databases and data/config.txt).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/demo_collection/demo_collection.h"

namespace {

// Printed to stdout for --help, and to stderr after a bad argument or a missing --out.
const char kUsage[] =
    "usage: orvello-demo-collection --out FOLDER [options]\n"
    "  --out FOLDER      program folder to fill (data/ and demo/ are made in it)\n"
    "  --seed N          random seed (default 1); the same seed gives the same collection\n"
    "  --songs N         number of songs (default 46)\n"
    "  --body-beats N    beats between intro and break: short songs (default: full songs of 1.5-3 min)\n"
    "  --jingles N       number of jingles (default 4)\n"
    "  --no-mp3          write every file as WAV instead of encoding some with lame\n"
    "  --replace         replace an existing song and jingle database in the folder\n";

// ReadCount: a decimal number from 0 to `max`, or false.
bool ReadCount(std::string_view text, uint64_t max, uint64_t& value) {
  const char* end = text.data() + text.size();
  // from_chars must consume the whole text, so "12x" is rejected because it stops early, and "-3"
  // and "" are rejected because they fail outright.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  demo::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    uint64_t n = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--no-mp3") {
      options.mp3 = false;
    } else if (arg == "--replace") {
      options.replace = true;
    } else if (arg == "--out" && has_value) {
      options.out_folder = argv[++i];
    } else if (arg == "--seed" && has_value && ReadCount(argv[i + 1], UINT64_MAX, n)) {
      options.seed = n;
      ++i;
    } else if (arg == "--songs" && has_value && ReadCount(argv[i + 1], 5000, n)) {
      options.songs = static_cast<int>(n);
      ++i;
    } else if (arg == "--body-beats" && has_value && ReadCount(argv[i + 1], 2000, n)) {
      options.body_beats = static_cast<int>(n);
      ++i;
    } else if (arg == "--jingles" && has_value && ReadCount(argv[i + 1], 255, n)) {
      options.jingles = static_cast<int>(n);
      ++i;
    } else if (has_value && (arg == "--seed" || arg == "--songs" || arg == "--body-beats" || arg == "--jingles")) {
      std::fprintf(stderr, "orvello-demo-collection: bad value '%s' for %s\n%s", argv[i + 1], argv[i], kUsage);
      return 2;
    } else {
      std::fprintf(stderr, "orvello-demo-collection: bad argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  // --out is the only required option; its absence exits with 2 like a bad argument, while a
  // generation failure exits with 1.
  if (options.out_folder.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  // The timing covers generation only, not argument parsing.
  const auto started = std::chrono::steady_clock::now();
  demo::DemoCollection collection;
  std::string error;
  if (!demo::GenerateDemoCollection(options, collection, error)) {
    std::fprintf(stderr, "orvello-demo-collection: %s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The printed folders are system paths ending in a backslash, so config.txt is appended
  // directly.
  std::printf("Demo collection: %zu songs and %zu jingles in %.1f s\n  music:  %s\n  config: %sconfig.txt\n",
              collection.songs.size(), collection.jingles.size(), seconds, collection.roots.music.c_str(),
              collection.data_folder.c_str());
  return 0;
}
