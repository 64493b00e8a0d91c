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
#include "common/settings_groups.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/audio_file_check.h"
#include "waveview/audio_stream.h"
#include "waveview/form_path.h"

namespace collection {

namespace {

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

std::string Tag(HSTREAM probe, const char* format) {
  const char* text = TAGS_Read(probe, format);
  return text ? std::string(text) : std::string();
}

// ShowDetectedBpm: the tempo of the 30 s before the middle of the file (from
// its start when shorter than a minute), folded into the editor's range. It
// reads the waveform's decoded copy (the same samples, without decoding the
// file again), the probe only when the waveform holds none. A failed
// detection leaves the field empty and RecordBpm 0 rather than showing its
// error value as a tempo.
void ShowDetectedBpm(HSTREAM probe) {
  HSTREAM copy = OpenDecodedCopyStream();
  const HSTREAM source = copy != 0 ? copy : probe;
  // A length the engine cannot tell leaves no range to detect in.
  const QWORD bytes = BASS_ChannelGetLength(source, BASS_POS_BYTE);
  const double length = bytes == QWORD(-1) ? 0.0 : BASS_ChannelBytes2Seconds(source, bytes);
  double start = length / 2 - 30;
  if (start < 0) start = 0;
  const float bpm = BASS_FX_BPM_DecodeGet(source, start, length / 2, 0, 0, nullptr, nullptr);
  FreeStream(copy);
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

void ChooseAudioFile(int) {
  const std::string fileText = FormPath(kFileField);
  const std::string settings = SettingsPath();
  AudioFileChoice choice;
  choice.root = PathConfig.MusicPath;
  choice.fileField = fileText;
  choice.settingsPath = settings;
  choice.settingsGroup = kSettingsGroupCollection;
  choice.askReplace = !NewRecordMode;
  // The question, the dialog, the root and format checks with their boxes,
  // and the remembered choice.
  const std::string chosen = ChooseCheckedAudioFile(choice);
  if (chosen.empty()) return;
  // The accepted file for its tags and its tempo, freed when the import ends
  // however it ends.
  const ScopedStream probe(chosen, BASS_UNICODE);

  ShowFormPath(kFileField, chosen);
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
