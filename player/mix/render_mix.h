// Rendering a paused mix, from its first song, into an MP3 file: the same
// transition engine runs on a decoding mixer that the render thread pulls as
// fast as the encoder (the LAME program, found on PATH) takes the audio. The
// GUI side (the "Save" button and the render block of the main loop) is in
// render_window.h.
//
// Threads: StartRender and FinishRender run on the GUI thread, RenderMixThread
// on the render thread between them. While it runs the GUI thread touches
// neither the decks nor the mixer; the thread publishes its progress through
// RenderProgress and never touches a widget.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/audio/audio_api.h"

// The render mixer: stereo 44100 Hz 16-bit, decoding only, ending with its
// last source.
inline constexpr DWORD kRenderMixerFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END;
// The render encoder: raw PCM without a header, stopped with its mixer.
inline constexpr DWORD kRenderEncoderFlags = BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_NOHEAD;
// The playback mixer a render leaves behind, as a new mix makes it.
inline constexpr DWORD kPlaybackMixerFlags = BASS_UNICODE | BASS_MIXER_END;

// RenderCommandLine: the LAME command that writes `file` (a system path; the
// program gets its native form): "lame -r -s 44.1 -m j -b 320 - "<file>"".
std::string RenderCommandLine(std::string_view file);

// DefaultRenderFileName: program folder + "mixes\mix_" + the local date and
// time of `when` as "%yyyy-%mm-%dd_%hh-%ii-%ss" + ".mp3".
std::string DefaultRenderFileName(std::time_t when);

// HasMp3Extension: the file name's extension, lower-cased, is "mp3".
bool HasMp3Extension(std::string_view file);

// StartRender: starts the encoder for `file` on a new render mixer and waits
// `waitMs`; when the encoder has died by then or the file does not exist,
// frees both and returns false, leaving playback exactly as it was.
// Otherwise the render mixer becomes MixerHandle, the paused playback mixer
// is put aside, and the mix is prepared again at row 0 on the render mixer
// as a new mix prepares it. Expects a paused mix with a first song.
bool StartRender(const std::string& file, int waitMs = 500);

// RenderMixThread: pulls the render mixer until it has stopped (the song end
// of the playlist's last song left it without sources), or until the
// encoder has died. The body of the render thread.
void RenderMixThread();

// RenderProgress: the percentage the render has reached (the playing row
// against the rows), -1 while no render runs. Any thread.
int RenderProgress();

// RenderProgressText: the label text of a percentage.
std::string RenderProgressText(int percent);

// FinishRender: after the render thread has ended: stops the encoder (the
// file is written when this returns), frees the render mixer and the
// playback mixer put aside, and prepares the mix again at row 0 on a new
// paused playback mixer, broadcasting on it when broadcasting is on. True
// when the file is complete; false when the encoder died before the end of
// the mix or its program failed (a full disk, say).
bool FinishRender();

// RenderTargetProblem: what keeps the encoder from writing `file` (a
// missing or unwritable folder, a name too long, a folder or another
// non-file in its place, a full disk), as the text of a box; "" when
// nothing does.
std::string RenderTargetProblem(const std::string& file);

// RenderIncompleteText: the text of the box for a render whose file is
// incomplete.
std::string RenderIncompleteText(const std::string& file);
