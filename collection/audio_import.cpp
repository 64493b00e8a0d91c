// The audio file import of the collection editor.
#include "collection/audio_import.h"

#include <string>
#include <string_view>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"

namespace collection {

namespace {

constexpr int kSampleRate = 44100;

// The form's marker values, beat lists and loop repeats: a new file leaves
// none of them valid.
constexpr int kMarkerFields[] = {kIntroPrefixField,    kIntroStartField,     kIntroEndField,
                                 kIntroBeatListEditor, kBreakStartField,     kBreakEndField,
                                 kBreakBeatListEditor, kBreakMuteField,      kBreakContinueField,
                                 kBpmField,            kIntroLoopStartField, kIntroLoopEndField,
                                 kBreakLoopStartField, kBreakLoopEndField,   kIntroLoopRepeatField,
                                 kBreakLoopRepeatField, kSkipStartField,     kSkipEndField};
constexpr int kTimeLabels[] = {kSelectionBeginLabel, kSelectionEndLabel, kSelectionLengthLabel, kViewBeginLabel,
                               kViewEndLabel,        kViewLengthLabel,   kCursorTimeLabel};

std::string SettingsPath() { return CollectionProgramFolder + ToBackslashes("data/settings.txt"); }

// InMusicRoot: `path` lies below the music root: the root begins it and ends
// at a folder boundary, so the root-relative name that saving stores leads
// back to this file.
bool InMusicRoot(std::string_view path) {
  return !PathConfig.MusicPath.empty() && StripRootPath(PathConfig.MusicPath, path) != path;
}

// InitialDialogPath: the File field's text; else the remembered file when it
// still exists under the music root; else the music root.
std::string InitialDialogPath() {
  std::string path = gui::GetGadgetText(kFileField);
  if (!path.empty()) return path;
  if (os::Exists(SettingsPath())) {
    os::OpenPreferences(SettingsPath());
    os::PreferenceGroup("Collection");
    path = os::ReadPreferenceString("LastOpenedFile", "");
    os::ClosePreferences();
    if (!path.empty() && os::IsFile(path) && InMusicRoot(path)) return path;
  }
  return PathConfig.MusicPath;
}

void RememberFile(const std::string& path) {
  if (!os::OpenPreferences(SettingsPath())) os::CreatePreferences(SettingsPath());
  os::PreferenceGroup("Collection");
  os::WritePreferenceString("LastOpenedFile", path);
  os::ClosePreferences();
}

void Warn(std::string_view title, std::string_view text) {
  gui::MessageBox(title, text, gui::kMessageOk | gui::kIconWarning);
}

// Probe: a stream of the chosen file for the checks, the tags and the tempo,
// freed when the import ends however it ends.
class Probe {
 public:
  explicit Probe(const std::string& path) : handle_(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_UNICODE)) {}
  ~Probe() {
    if (handle_ != 0) BASS_StreamFree(handle_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  HSTREAM handle() const { return handle_; }

 private:
  HSTREAM handle_;
};

std::string Tag(HSTREAM probe, const char* format) {
  const char* text = TAGS_Read(probe, format);
  return text ? std::string(text) : std::string();
}

// ShowDetectedBpm: the tempo of the 30 s before the middle of the file (from
// its start when shorter than a minute), folded into the editor's range. A
// failed detection leaves the field empty and RecordBpm 0 rather than showing
// its error value as a tempo.
void ShowDetectedBpm(HSTREAM probe) {
  const double length = BASS_ChannelBytes2Seconds(probe, BASS_ChannelGetLength(probe, BASS_POS_BYTE));
  double start = length / 2 - 30;
  if (start < 0) start = 0;
  const float bpm = BASS_FX_BPM_DecodeGet(probe, start, length / 2, 0, 0, nullptr, nullptr);
  if (!(bpm > 0)) {
    RecordBpm = 0;
    gui::SetGadgetText(kBpmField, "");
    return;
  }
  RecordBpm = FoldDetectedBpm(bpm);
  gui::SetGadgetText(kBpmField, FormatFixed(RecordBpm, 2));
}

}  // namespace

float FoldDetectedBpm(float bpm) {
  if (bpm > 160.0f) return bpm / 2.0f;
  if (bpm < 80.0f) return bpm * 2.0f;
  return bpm;
}

const char* AudioFilePatterns() {
  return "Music files (*.wav;*.mp1;*.mp2;*.mp3;*.ogg;*.aiff)|"
         "*.wav;*.mp1;*.mp2;*.mp3;*.ogg;*.aiff;"
         "*.WAV;*.MP1;*.MP2;*.MP3;*.OGG;*.AIFF;"
         "*.Wav;*.Mp1;*.Mp2;*.Mp3;*.Ogg;*.Aiff";
}

void ChooseAudioFile(int) {
  if (!NewRecordMode && gui::MessageBox("Waveform already loaded", "Are you sure you want to replace the current file?",
                                        gui::kMessageYesNo | gui::kIconWarning) != gui::kResultYes)
    return;
  const std::string chosen = gui::OpenFileDialog("Select an audio file", InitialDialogPath(), AudioFilePatterns());
  if (chosen.empty()) return;
  if (!InMusicRoot(chosen)) {
    Warn("Music path not found", "Please select a file from your music root path " + PathConfig.MusicPath);
    return;
  }
  // A file that does not open gives no stream; its information then reads
  // as zeros and it is refused as not 44100 Hz.
  const Probe probe(chosen);
  BASS_CHANNELINFO info{};
  if (probe.handle() != 0) BASS_ChannelGetInfo(probe.handle(), &info);
  if (info.freq != kSampleRate) {
    Warn("Invalid audio format", "This file is not 44.10 Hz");
    return;
  }
  if (info.chans != 2) {
    Warn("Invalid audio format", "This file is not stereo");
    return;
  }
  RememberFile(chosen);

  gui::SetGadgetText(kFileField, chosen);
  gui::SetGadgetToolTip(kFileField, chosen);
  for (int label : kTimeLabels) gui::SetGadgetText(label, FormatTime(0));
  gui::SetGadgetText(kMarkerKindCombo, "Intro begin");
  for (int field : kMarkerFields) gui::SetGadgetText(field, "");

  LoadWaveform(chosen);

  gui::SetGadgetText(kArtistField, Tag(probe.handle(), "%ARTI"));
  gui::SetGadgetText(kTitleField, Tag(probe.handle(), "%TITL"));
  gui::SetGadgetText(kYearField, Tag(probe.handle(), "%YEAR"));
  gui::SetGadgetText(kGenreField, Tag(probe.handle(), "%GNRE"));
  ShowDetectedBpm(probe.handle());
}

}  // namespace collection
