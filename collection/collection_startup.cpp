// Start-up, event loop and close sequence of the collection editor.
#include "collection/collection_startup.h"

#include <optional>
#include <string>
#include <vector>

#include "collection/audio_import.h"
#include "collection/collection_state.h"
#include "collection/collection_wave_attach.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/default_sleeve.h"
#include "collection/fatal_box.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/music_table.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/record_list.h"
#include "collection/song_markers.h"
#include "collection/test_transitions.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/program_version.h"
#include "common/ui_scaling.h"
#include "editor/editor_database.h"
#include "editor/editor_startup.h"
#include "editor/editor_wave_host.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"

namespace collection {

namespace {

std::string SettingsPath() { return CollectionProgramFolder + ToBackslashes("data/settings.txt"); }

bool LoadAudioEngine(const std::string& app) {
  SetLibraryProgram(LibraryProgram::Collection);
  const std::string audio = app + "un4seen\\";
  if (LoadBassLibrary(audio + "bass.dll") == 0 || LoadTagsLibrary(audio + "tags.dll") == 0 ||
      LoadBassFxLibrary(audio + "bass_fx.dll") == 0)
    return false;
  if (!editor::StartEditorAudio()) return false;
  // Both add-ons answered their version to the loaders, which accept any.
  (void)TAGS_GetVersion();
  (void)BASS_FX_GetVersion();
  return true;
}

// FillRecordList: every song of the table ordered by id; an empty list when
// the table cannot be read (false then), also when `read` is false.
bool FillRecordList(bool read) {
  std::optional<RecordRowList> rows;
  if (read) rows = LoadRecordRows(EditorDb(), "id");
  RecordRows() = rows ? std::move(*rows) : RecordRowList{};
  RecordCount = static_cast<int64_t>(RecordRows().size());
  BindRecordList();
  return rows.has_value();
}

void SelectLastItem() {
  const std::string settings = SettingsPath();
  if (os::Exists(settings)) {
    os::OpenPreferences(settings);
    os::PreferenceGroup("Collection");
    LastItem = os::ReadPreferenceLong("LastItem", 0);
    os::ClosePreferences();
  }
  if (LastItem >= 0 && LastItem < RecordCount) {
    gui::SetGadgetState(kRecordList, LastItem);
    gui::EnsureListRowVisible(kRecordList, static_cast<int>(LastItem));
  }
}

}  // namespace

StartOutcome StartCollection(std::string_view appFolder, AudioStart audio) {
  // 1-4: the editor's state at its start-up values (NewRecordMode on,
  // ListReady off), scaling layer, path defaults, the data folder and the
  // settings file.
  ResetCollectionState();
  CollectionProgramFolder = std::string(appFolder);
  const std::string& app = CollectionProgramFolder;
  editor::PrepareEditorFolder(app);
  // 5-8: scale factors, configuration and the music root.
  editor::ScaleAndReadConfig(app);
  if (PathConfig.MusicPath.empty() || !os::IsFolder(PathConfig.MusicPath)) return StartOutcome::kMusicPathMissing;

  // 9: the window.
  CreateCollectionWindow(0, 0, kCollectionWidth, kCollectionHeight);
  AttachCollectionWaveView();
  editor::FrameEditorWindow(kCollectionWindow, "Orvello Collection v" + std::string(VersionText), kCollectionWidth,
                            kCollectionHeight);
  FitListColumns();

  // 10-12: the audio engine.
  if (audio == AudioStart::kLoad && !LoadAudioEngine(app)) return StartOutcome::kSoundSystemFailed;

  // 13-14: the song database, created when missing, and its migration.
  const std::string database = app + ToBackslashes("data/database.sqlite");
  // Whether the file was made here does not matter: the open takes what is
  // there. A database that does not open leaves the list empty, and every
  // statement run on it later fails as on a damaged file.
  if (!os::Exists(database)) CreateMusicDatabase(database);
  (void)editor::OpenEditorDatabase(EditorDb(), database);
  // A lock that another program holds stops the reading at the first
  // statement it fails: the window opens after one wait, with an empty list
  // and a box that says why.
  bool locked = !MigrateMusicTable(EditorDb()) && EditorDb().IsLocked();

  // 15-17: the record list, its controls and the row of the last run.
  if (!FillRecordList(!locked) && !locked) locked = EditorDb().IsLocked();
  if (RecordCount > 0) gui::DisableGadget(kFindButton, false);
  gui::SetGadgetText(kRecordCountLabel, std::to_string(RecordCount) + " Records");
  gui::SetGadgetText(kOrderCombo, "ID");
  gui::SetGadgetText(kMarkerKindCombo, "Intro begin");
  ListReady = true;
  if (RecordCount > 0) SelectLastItem();
  if (locked)
    gui::MessageBox("Error", std::string("The records could not be read.\r") + std::string(editor::kDatabaseLockedText),
                    gui::kMessageOk | gui::kIconError);

  // 18-20: the sleeve control, the shown record and the save-state timer.
  const auto jpeg = DefaultSleeveJpeg();
  gui::CatchImage(DefaultSleeve, jpeg.data(), jpeg.size());
  gui::ResizeImage(DefaultSleeve, kSleeveSize, kSleeveSize);
  gui::UseGadgetList(gui::WindowHandle(kCollectionWindow));
  CreateSleeveImage();
  DrawWaveformPlaceholder();
  ShowRecord();
  RedrawWaveformView();
  SavedSnapshot = RecordSnapshot();
  gui::AddWindowTimer(kCollectionWindow, TimerSaveState, 500);
  return StartOutcome::kRunning;
}

int DispatchCollectionEvent(int event) {
  if (event == gui::kEventCloseWindow) return 0;
  if (event == gui::kEventMenu) return 1;
  if (event == gui::kEventGadget) {
    const int type = gui::EventType();
    const int gadget = gui::EventGadget();
    if (DispatchViewGadget<Gadget>(gadget, type)) return 1;
    switch (gadget) {
      case kChooseFileButton: ChooseAudioFile(type); break;
      case kChooseSleeveButton: ChooseSleeve(type); break;
      case kRecordList: OnRecordListChange(type); break;
      case kDeleteRecordButton: DeleteRecord(type); break;
      case kOrderCombo: SortRecordList(type); break;
      case kAddRecordButton: NewRecord(type); break;
      case kAddMarkerButton: AddMarker(type); break;
      case kMarkerKindCombo: OnMarkerTypeChange(type); break;
      case kWaveformCanvas: OnCollectionCanvasEvent(type); break;
      case kDeleteMarkerButton: DeleteMarker(type); break;
      case kFindButton: FindRecord(type); break;
      case kTestTransitionsButton: OnTestTransitionsButton(type); break;
      default: break;
    }
    return 1;
  }
  OnWindowClick(event, kCollectionWindow);
  return 1;
}

bool HandleCollectionEvent(int event) {
  if (gui::EventWindow() != kCollectionWindow) return true;
  if (event == gui::kEventCloseWindow) {
    if (!FormIsUnsaved()) return false;
    if (AskUnsaved("This record has not yet been saved. Do you really want to quit?")) return false;
  } else if (event == EventWaveformResized) {
    RedrawWaveformView();
    FitListColumns();
  } else if (event == gui::kEventTimer) {
    if (gui::EventTimer() == TimerPreview) OnPreviewTimer();
    if (gui::EventTimer() == TimerSaveState) gui::DisableGadget(kSaveButton, !FormIsUnsaved());
  }
  DispatchCollectionEvent(event);
  return true;
}

void CloseCollection(AudioStart audio) {
  gui::RemoveWindowTimer(kCollectionWindow, TimerSaveState);
  EditorDb().Close();
  if (RecordCount > 0) {
    os::OpenPreferences(SettingsPath());
    os::PreferenceGroup("Collection");
    os::WritePreferenceLong("LastItem", gui::GetGadgetState(kRecordList));
    os::ClosePreferences();
  }
  if (audio == AudioStart::kLoad) editor::StopEditorAudio();
}

int CollectionMain() {
  switch (StartCollection(AppFolder(), AudioStart::kLoad)) {
    case StartOutcome::kMusicPathMissing:
      EndWithFatalBox(std::string(kMusicPathMissingText) + ToBackslashes("data/config.txt"));
    case StartOutcome::kSoundSystemFailed:
      EndWithFatalBox(kSoundSystemText);
    case StartOutcome::kRunning:
      break;
  }
  while (HandleCollectionEvent(gui::WaitEvent())) {
  }
  CloseCollection(AudioStart::kLoad);
  return 0;
}

}  // namespace collection
