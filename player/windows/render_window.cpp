// The "Save" button and the render block of the main loop.
#include "player/windows/render_window.h"

#include <atomic>
#include <ctime>
#include <thread>
#include <utility>

#include "common/app_folder.h"
#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "player/mix/render_mix.h"
#include "player/on_air/play_log.h"
#include "player/program/player_state.h"
#include "player/windows/main_window_controls.h"
#include "player/windows/playlist_lists.h"


namespace {

constexpr std::string_view kSaveTitle = "Please choose file to save";
constexpr std::string_view kSavePattern = "MP3 (*.mp3)";
constexpr std::string_view kFinishedText = "\xE2\x96\xA0 Saving, please wait..)";
constexpr std::string_view kTargetTitle = "Cannot save mix";
// How often the waiting GUI thread looks at the render thread and its progress.
constexpr int64_t kWaitPassMs = 20;

// The controls that could change the mix while it renders.
constexpr int kLockedControls[] = {kGadgetNewMixButton, kGadgetPlayPauseButton, kGadgetPositionBar,
                                   kGadgetSaveButton};

int CurrentDeckIndex() {
  auto lock = LockEngine();
  return CurrentDeck;
}

}  // namespace

// OnSaveMixButton: "Save" (enabled while the mix is paused): asks for the
// file, checks it and starts the encoder; the render itself runs from the
// next pass of the main loop. A failed start leaves the mix as it was.
void OnSaveMixButton() {
  const std::string folder = AppFolder() + "mixes";
  if (!os::IsFolder(folder)) os::CreateFolder(folder);
  const std::string file = gui::SaveFileDialog(kSaveTitle, DefaultRenderFileName(std::time(nullptr)), kSavePattern);
  if (file.empty()) return;
  if (!HasMp3Extension(file)) {
    gui::MessageBox("Invalid file type", "File must be saved with mp3 extension.", gui::kMessageOk | gui::kIconError);
    return;
  }
  // The name travels to the encoder inside double quotes.
  if (file.find('"') != std::string::npos) {
    gui::MessageBox("Invalid file type", "File name must not contain a double quote.",
                    gui::kMessageOk | gui::kIconError);
    return;
  }
  // What keeps LAME from writing the file is said before it starts: once
  // started it can only fail.
  const std::string problem = RenderTargetProblem(file);
  if (!problem.empty()) {
    gui::MessageBox(kTargetTitle, problem, gui::kMessageOk | gui::kIconError);
    return;
  }
  if (!StartRender(file)) {
    gui::MessageBox("Encoding error", "Encoding failed. Please check if Lame is installed.",
                    gui::kMessageOk | gui::kIconError);
    return;
  }
  RenderFileName = file;
  BusyFlag = 1;
  gui::SetGadgetText(kGadgetRecordLabel, RenderProgressText(0));
  gui::HideGadget(kGadgetRecordLabel, false);
  gui::DisableGadget(kGadgetPlaylist, true);
  for (int gadget : kLockedControls) gui::DisableGadget(gadget, true);
  RefreshPlaylistLists();
  RenderFlag = 1;
}

// RunRenderBlock: runs the requested render to its end. Meanwhile window
// events are fetched and dropped (a close is refused, the status tick
// waits), while handlers bound to controls (volume, help) still run. Then
// playback stands prepared at row 0 again, paused.
void RunRenderBlock() {
  LogPlayedSong(CurrentDeckIndex(), 1);
  std::atomic<bool> done{false};
  std::thread render([&done] {
    RenderMixThread();
    done = true;
  });
  int shown = 0;
  while (!done) {
    while (gui::PollEvent() != gui::kEventNone) {
    }
    const int percent = RenderProgress();
    if (percent >= 0 && percent != shown) {
      shown = percent;
      gui::SetGadgetText(kGadgetRecordLabel, RenderProgressText(percent));
    }
    os::SleepMillis(kWaitPassMs);
  }
  render.join();

  const bool complete = FinishRender();
  gui::SetGadgetText(kGadgetRecordLabel, kFinishedText);
  gui::HideGadget(kGadgetRecordLabel, true);
  const std::string file = std::exchange(RenderFileName, std::string());
  gui::SetGadgetText(kGadgetPlayPauseButton, "Play");
  for (int gadget : kLockedControls) gui::DisableGadget(gadget, false);
  gui::DisableGadget(kGadgetPlaylist, false);
  RefreshPlaylistLists();
  RenderFlag = 0;
  BusyFlag = 0;
  LogPlayedSong(CurrentDeckIndex(), 1);
  if (!complete) {
    gui::MessageBox("Encoding error", RenderIncompleteText(file), gui::kMessageOk | gui::kIconError);
  }
}
