// The start-up steps both editors take alike.
#include "editor/editor_startup.h"

#include "common/app_folder.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "waveview/wave_resize.h"

namespace editor {

// Sets up the application, scale factors and fonts, then points the path configuration at the data
// folder, creating that folder and an empty settings file when missing.
void PrepareEditorFolder(const std::string& app) {
  gui::EnsureApplication();
  ResetScaleFactors();
  LoadScaledFonts();
  ResetPathConfig();
  // The data path ends with a backslash, the system form the other paths take.
  PathConfig.WwwPath = app + "data" + "\\";
  if (!os::IsFolder(app + "data")) os::CreateFolder(app + "data");
  const std::string settings = app + ToBackslashes("data/settings.txt");
  // An empty settings file is made once, so code that only opens an existing one finds it.
  if (!os::Exists(settings)) {
    os::CreatePreferences(settings);
    os::ClosePreferences();
  }
}

void ScaleAndReadConfig(const std::string& app) {
  // Both scales are set before config.txt is read or created.
  SetWindowScale(1.0f, 1.0f, 1.0f, 1.0f);
  SetGadgetScale(1.0f, 1.0f, 1.0f, 0.9f, 1);
  ReadOrCreateConfig(app + ToBackslashes("data/config.txt"));
}

void FrameEditorWindow(int window, const std::string& title, int width, int height) {
  // The live and debounced handlers both get each size event; timer events reach only the
  // debounced one.
  gui::BindEvent(gui::kEventSizeWindow, ::OnWindowSizeLive, window);
  gui::BindEvent(gui::kEventSizeWindow, ::OnWindowSizeDebounced, window);
  gui::BindEvent(gui::kEventTimer, ::OnWindowSizeDebounced, window);
  gui::SetWindowTitle(window, title);
  gui::WindowBounds(window, width, height, gui::kIgnore, gui::kIgnore);
}

}  // namespace editor
