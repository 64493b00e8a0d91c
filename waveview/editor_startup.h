// The start-up steps both editors take alike; each editor's own sequence
// calls them in its order, between its own steps.
#pragma once
#include <string>
#include <string_view>

namespace editor {

// PrepareEditorFolder: the first start-up steps in the program folder `app`
// (system form, ending with '\'): the GUI application, the scaling layer's
// defaults and fonts, the path defaults with the web path on the data
// folder, then the data folder and an empty "data\settings.txt", each
// created only when missing.
void PrepareEditorFolder(const std::string& app);

// ScaleAndReadConfig: the editors' scale factors (1 throughout but 0.9 for
// control heights), then "data\config.txt" in `app` read, or created with
// its defaults.
void ScaleAndReadConfig(const std::string& app);

// StartEditorAudio: the audio output, once the editor's libraries are loaded:
// the default device at 44100 Hz, updated every 5 ms, and the volume the
// editors ask for. False when the output does not start.
[[nodiscard]] bool StartEditorAudio();

// StopEditorAudio: the audio output freed and the core library (slot 0)
// closed, at the end of a run whose StartEditorAudio succeeded.
void StopEditorAudio();

// FrameEditorWindow: the open editor `window`'s size events bound to the
// waveform view's live and settled resizing (the timer settles it too), its
// `title`, and its design size `width` x `height` as its minimum size.
void FrameEditorWindow(int window, const std::string& title, int width, int height);

}  // namespace editor
