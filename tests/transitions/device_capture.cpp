#include "device_capture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/audio_library.h"

void StartOnDiskDevice(const std::string& capture, bool& started) {
  ASSERT_TRUE(BASS_Free());
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  started = BASS_Init(-1, 44100, 0, nullptr, nullptr) != 0;
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!started) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  }
}

void PlayToEnd(std::uint32_t mixer) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::vector<float> ReadCapture(const std::string& capture) {
  std::ifstream in(capture, std::ios::binary);
  std::vector<float> device;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) device.push_back(sample);
  return device;
}
