// Output to the sound device through SDL2, and the mixing thread that keeps
// the buffer of every playing channel (output_slot.h) filled.
#pragma once

#include <cstdint>

namespace audio_engine {

// OpenOutput / CloseOutput: the SDL device (default device, 44100 Hz, stereo)
// and the mixing thread. OpenOutput sets the error code and fails when the
// device does not open. CloseOutput must not be called with the engine lock.
bool OpenOutput(int freq);
void CloseOutput();

// Pause or resume the whole device (BASS_Pause, BASS_Start).
void PauseDevice(bool pause);

// Frames the device wanted from a playing channel that had none buffered
// (after the first buffering), since the process started.
std::uint64_t UnderrunCount();

}  // namespace audio_engine
