/*
 * Runs the engine on SDL's disk driver and judges what it wrote. StartOnDiskDevice restarts the
 * engine with the driver chosen through environment variables, PlayToEnd polls the mixer until it
 * stops, ReadCapture loads the raw floats, and ExpectNoDeadAir finds the longest quiet stretch
 * between the first and last sound.
 */
#include "device_capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/audio_library.h"

void StartOnDiskDevice(const std::string& capture, bool& started) {
  ASSERT_TRUE(BASS_Free());
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  // The driver is read at init, so the variables are set just before it and switched back to dummy
  // straight after.
  started = BASS_Init(-1, 44100, 0, nullptr, nullptr) != 0;
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!started) {
    // Falls back to the dummy output so the engine is running again.
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  }
}

void PlayToEnd(std::uint32_t mixer) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<float> ReadCapture(const std::string& capture) {
  std::ifstream in(capture, std::ios::binary);
  std::vector<float> device;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) device.push_back(sample);
  return device;
}

void ExpectNoDeadAir(const std::vector<float>& pcm, float floor) {
  // Half the floor counts as quiet, so a frame holding only a song's floor level still counts as
  // sound.
  const auto quiet = [floor](float v) { return std::abs(v) < floor / 2; };
  size_t first = 0, last = pcm.size();
  while (first < pcm.size() && quiet(pcm[first])) ++first;
  while (last > first && quiet(pcm[last - 1])) --last;
  ASSERT_LT(first, last) << "nothing was heard";
  size_t longest = 0, run = 0;
  // Rounding `first` down to even keeps each pair a left and right sample of one frame.
  for (size_t i = first & ~size_t(1); i + 1 < last; i += 2) {
    run = (quiet(pcm[i]) && quiet(pcm[i + 1])) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // 4410 frames is 100 ms at 44100 Hz.
  EXPECT_LT(longest, 4410u) << "the mix fell silent for " << longest << " frames";
}
