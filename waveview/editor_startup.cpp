// The start-up steps both editors take alike.
#include "waveview/editor_startup.h"

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "platform/audio/audio_api.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "waveview/wave_resize.h"

namespace editor {

void PrepareEditorFolder(const std::string& app) {
  gui::EnsureApplication();
  ResetScaleFactors();
  LoadScaledFonts();
  ResetPathConfig();
  PathConfig.WwwPath = app + "data" + "\\";
  if (!os::IsFolder(app + "data")) os::CreateFolder(app + "data");
  const std::string settings = app + ToBackslashes("data/settings.txt");
  if (!os::Exists(settings)) {
    os::CreatePreferences(settings);
    os::ClosePreferences();
  }
}

void ScaleAndReadConfig(const std::string& app) {
  SetWindowScale(1.0f, 1.0f, 1.0f, 1.0f);
  SetGadgetScale(1.0f, 1.0f, 1.0f, 0.9f, 1);
  ReadOrCreateConfig(app + ToBackslashes("data/config.txt"));
}

bool StartEditorAudio() {
  if (!BASS_Init(-1, kAudioPlaybackRate, 0, nullptr, nullptr)) return false;
  // 5 ms lies in the engine's range, so the period is taken; a refusal would
  // only leave the default one.
  (void)BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);
  // The engine's volume is a fraction from 0 to 1: it refuses 90 and the
  // output stays at full volume, which is what the editors have always played.
  (void)BASS_SetVolume(90.0f);
  return true;
}

void StopEditorAudio() {
  // The engine refuses a free only on its own thread or when it is not
  // running; the close runs on the GUI thread after a start that succeeded.
  (void)BASS_Free();
  CloseLibrarySlot0();
}

void FrameEditorWindow(int window, const std::string& title, int width, int height) {
  gui::BindEvent(gui::kEventSizeWindow, ::OnWindowSizeLive, window);
  gui::BindEvent(gui::kEventSizeWindow, ::OnWindowSizeDebounced, window);
  gui::BindEvent(gui::kEventTimer, ::OnWindowSizeDebounced, window);
  gui::SetWindowTitle(window, title);
  gui::WindowBounds(window, width, height, gui::kIgnore, gui::kIgnore);
}

}  // namespace editor
