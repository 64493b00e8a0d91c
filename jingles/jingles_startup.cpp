// Start-up, event loop and close sequence of the jingles editor.
#include "jingles/jingles_startup.h"

#include <string>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/program_version.h"
#include "common/ui_fatal_box.h"
#include "common/ui_scaling.h"
#include "jingles/continue_marker.h"
#include "jingles/jingle_list.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_table.h"
#include "jingles/jingles_waveview.h"
#include "jingles/jingles_window.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "waveview/editor_database.h"
#include "waveview/editor_startup.h"
#include "waveview/editor_wave_host.h"
#include "waveview/wave_view.h"

namespace jingles {

namespace {

bool LoadAudioEngine(const std::string& app) {
  SetLibraryProgram(LibraryProgram::Jingles);
  return LoadBassLibrary(app + "un4seen\\bass.dll") != 0 && editor::StartEditorAudio();
}

}  // namespace

StartOutcome StartJingles(std::string_view appFolder, AudioStart audio) {
  // The editor's state at its start-up values (NewRecordMode on, ListReady
  // off); the view's (selectDragging off) follows when the window embeds it.
  ResetJinglesState();
  JinglesProgramFolder = std::string(appFolder);
  const std::string& app = JinglesProgramFolder;
  editor::PrepareEditorFolder(app);
  editor::ScaleAndReadConfig(app);
  if (PathConfig.JinglesPath.empty() || !os::IsFolder(PathConfig.JinglesPath))
    return StartOutcome::kJinglesPathMissing;

  CreateJinglesWindow(0, 0, kJinglesWidth, kJinglesHeight);
  AttachJinglesWaveView();
  editor::FrameEditorWindow(kJinglesWindow, "Orvello Jingles v" + std::string(VersionText), kJinglesWidth, kJinglesHeight);

  if (audio == AudioStart::kLoad && !LoadAudioEngine(app)) return StartOutcome::kSoundSystemFailed;

  const std::string database = app + ToBackslashes("data/jingles.sqlite");
  // Whether the file was made here does not matter: the open takes what is
  // there. A database that does not open leaves the list empty, and every
  // statement run on it later fails as on a damaged file.
  if (!os::Exists(database)) CreateJinglesDatabase(database);
  (void)editor::OpenEditorDatabase(JinglesDb(), database);

  // A list that a lock held by another program keeps from being read stays
  // empty, and a box says why.
  const bool locked = !FillJingleList() && JinglesDb().IsLocked();
  ShowRecordCount();
  gui::SetGadgetText(kMarkerCombo, kContinueMarker);
  ListReady = true;
  if (RecordCount > 0) gui::SetGadgetState(kJingleList, 0);
  if (locked)
    gui::MessageBox("Error", std::string("The records could not be read.\r") + std::string(editor::kDatabaseLockedText),
                    gui::kMessageOk | gui::kIconError);
  DrawWaveformPlaceholder();
  ShowJingle();
  RedrawWaveformView();
  return StartOutcome::kRunning;
}

void DispatchJinglesEvent(int event) {
  if (event == gui::kEventCloseWindow || event == gui::kEventMenu) return;
  if (event == gui::kEventGadget) {
    const int type = gui::EventType();
    const int gadget = gui::EventGadget();
    if (DispatchViewGadget<Gadget>(gadget, type)) return;
    switch (gadget) {
      case kChooseFileButton: ChooseJingleFile(type); break;
      case kJingleList: OnJingleListChange(type); break;
      case kDeleteJingleButton: DeleteJingle(type); break;
      case kAddJingleButton: NewJingle(type); break;
      case kAddMarkerButton: AddContinueMarker(type); break;
      case kMarkerCombo: OnJingleMarkerTypeChange(type); break;
      case kWaveformCanvas: OnJingleCanvasEvent(type); break;
      case kDeleteMarkerButton: DeleteContinueMarker(type); break;
      default: break;
    }
    return;
  }
  OnWindowClick(event, kJinglesWindow);
}

bool HandleJinglesEvent(int event) {
  if (gui::EventWindow() != kJinglesWindow) return true;
  if (event == gui::kEventCloseWindow) return false;
  if (event == EventWaveformResized) RedrawWaveformView();
  else if (event == gui::kEventTimer && gui::EventTimer() == TimerPreview) OnPreviewTimer();
  DispatchJinglesEvent(event);
  return true;
}

void CloseJingles(AudioStart audio) {
  if (IsPreviewing()) StopPreview();
  JinglesDb().Close();
  if (audio == AudioStart::kLoad) {
    ResetWaveView();
    editor::StopEditorAudio();
  }
}

int JinglesMain() {
  switch (StartJingles(AppFolder(), AudioStart::kLoad)) {
    case StartOutcome::kJinglesPathMissing:
      EndWithFatalBox(kFatalBoxTitle, std::string(kJinglesPathMissingText) + ToBackslashes("data/config.txt"));
    case StartOutcome::kSoundSystemFailed:
      EndWithFatalBox(kFatalBoxTitle, kSoundSystemText);
    case StartOutcome::kRunning:
      break;
  }
  while (HandleJinglesEvent(gui::WaitEvent())) {
  }
  CloseJingles(AudioStart::kLoad);
  return 0;
}

}  // namespace jingles
