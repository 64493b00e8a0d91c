// Generated audio files for the engine's tests: tones, click tracks, noise,
// written with libsndfile, and MP3 copies made by the lame program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// ScratchFolder: a fresh folder for one test under the build's test folder.
std::string ScratchFolder(const std::string& name);

// Stereo float frames (interleaved L, R).
using Frames = std::vector<float>;

Frames Tone(double hz, int rate, std::int64_t frames, float amplitude);
Frames Constant(std::int64_t frames, float left, float right);
// Noise: reproducible white noise (fixed seed), values on the 16-bit grid.
Frames Noise(std::int64_t frames, float amplitude, std::uint32_t seed);
// ClickTrack: silence with a short 2 kHz burst (64 frames) starting at each of `at`.
Frames ClickTrack(std::int64_t frames, int rate, const std::vector<std::int64_t>& at);

// WriteAudio: writes `frames` to `path` in the libsndfile `format`
// (SF_FORMAT_WAV | SF_FORMAT_PCM_16 by default) with `channels` (1 or 2;
// mono takes the left channel). False on failure.
bool WriteAudio(const std::string& path, const Frames& frames, int rate, int format = 0, int channels = 2);

// MakeMp3: encodes a WAV file with lame (320 kbit/s CBR, info tag written). False when lame fails.
bool MakeMp3(const std::string& wav, const std::string& mp3);

// ToInt16: the 16-bit values a 16-bit decode gives for float frames.
std::vector<std::int16_t> ToInt16(const Frames& f);

}  // namespace audio_test
