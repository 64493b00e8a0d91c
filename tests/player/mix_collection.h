// A small generated demo collection for the tests that play a whole mix through
// the real audio engine: short WAV songs, no jingles and small sleeves, so that
// it is quick to write and to decode.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/demo_collection/demo_collection.h"

// MakeMixCollection: writes `songs` short songs made with seed `seed` into the
// program folder `folder` and fills `collection`; a generation error fails
// the test fatally (call it within ASSERT_NO_FATAL_FAILURE).
inline void MakeMixCollection(const std::string& folder, int songs, std::uint64_t seed,
                              demo::DemoCollection& collection) {
  demo::DemoOptions options;
  options.out_folder = folder;
  options.songs = songs;
  options.seed = seed;
  options.body_beats = 8;
  options.mp3 = false;
  options.jingles = 0;
  options.sleeve_size = 16;
  std::string error;
  ASSERT_TRUE(demo::GenerateDemoCollection(options, collection, error)) << error;
}
