// The demo collection: generated songs, sleeves and jingles with their table
// rows and configuration file, so that the player (and the tests) have a real
// collection to work on. Used in-process by tests and by the
// orvello-demo-collection program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_collection/config_text.h"
#include "tools/demo_collection/jingle_audio.h"
#include "tools/demo_collection/song_plan.h"

namespace demo {

struct DemoOptions {
  // The program folder to fill (native or system path, absolute or relative to
  // the current folder). It receives data\config.txt, data\database.sqlite,
  // data\jingles.sqlite and the media below demo\.
  std::string out_folder;
  uint64_t seed = 1;
  int songs = 46;
  // Beats between intro end and break begin; 0 makes full-length songs of one
  // and a half to three minutes, a small number short songs for tests.
  int body_beats = 0;
  bool mp3 = true;   // every third song (and every fourth jingle) as MP3 through lame
  int jingles = 4;
  int sleeve_size = 300;
  // Replace an existing song or jingle database in the program folder; without
  // it an existing one is an error and nothing is written.
  bool replace = false;
};

struct DemoCollection {
  DemoRoots roots;       // system paths ending in '\'
  std::string data_folder;  // system path ending in '\'
  std::vector<SongPlan> songs;      // in row order: song k has id k
  std::vector<JinglePlan> jingles;  // in row order: jingle k has id k
};

// GenerateDemoCollection: writes the whole collection for `options`. The same
// options give the same files (apart from the folder names inside the paths).
// The databases and the configuration file are written last, so a run that
// fails leaves no song database behind. Returns false with `error` set on any
// failure (out folder not writable, lame missing while MP3s are asked for, an
// existing database without `replace`, ...).
bool GenerateDemoCollection(const DemoOptions& options, DemoCollection& result, std::string& error);

}  // namespace demo
