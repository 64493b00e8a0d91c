// The output device itself as the tests hear it: SDL's disk audio driver
// writes what the engine plays to a file, which is compared with a mix
// rendered by pulling.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// StartOnDiskDevice: frees the engine and starts it again on SDL's disk audio
// driver, which writes the device's float samples to `capture`; `started` is
// false when SDL has no disk driver here (the engine is then back on the dummy
// output). Later starts use the dummy output again.
void StartOnDiskDevice(const std::string& capture, bool& started);

// PlayToEnd: plays `mixer` until it stops (two minutes at most, which only
// keeps a broken engine from hanging the suite). A playing mixer stops once
// the device has taken its last frames; the disk driver has written them
// when BASS_Free returns, so free the engine before ReadCapture.
void PlayToEnd(std::uint32_t mixer);

// ReadCapture: the float samples the disk driver wrote to `capture`.
std::vector<float> ReadCapture(const std::string& capture);

// ExpectSameFromFirstSound: from the first frame with sound in each, the
// device got every sample of the rendered mix, unchanged.
template <typename Sample>
void ExpectSameFromFirstSound(const std::vector<Sample>& rendered, const std::vector<Sample>& device) {
  auto firstSound = [](const std::vector<Sample>& v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] == Sample{}) ++i;
    return i & ~std::size_t(1);  // the frame's first sample
  };
  const std::size_t r0 = firstSound(rendered), d0 = firstSound(device);
  ASSERT_LT(r0, rendered.size());
  ASSERT_LT(d0, device.size());
  ASSERT_GE(device.size() - d0, rendered.size() - r0) << "the device got less than the whole mix";
  std::size_t differing = 0, firstDiff = 0;
  for (std::size_t i = 0; r0 + i < rendered.size(); ++i) {
    if (rendered[r0 + i] != device[d0 + i]) {
      if (differing == 0) firstDiff = i;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << "first difference at sample " << firstDiff;
}

// ExpectNoDeadAir: between the first and the last sound of `pcm`
// (interleaved stereo; every song of the test lays a level of at least
// `floor` under itself, so a quieter frame has no song in it), never 100 ms
// without a song.
void ExpectNoDeadAir(const std::vector<float>& pcm, float floor);
