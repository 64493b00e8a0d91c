#include "collection/song_markers.h"

#include <algorithm>
#include <cmath>

#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_drawing.h"
#include "collection/marker_rules.h"
#include "common/audio_library.h"
#include "common/number_text.h"
#include "common/text_replace.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

namespace {

struct KindRow {
  MarkerKind kind;
  std::string_view name;
  int field;
};

constexpr KindRow kKinds[kMarkerKindCount] = {
    {MarkerKind::kIntroBegin, "Intro begin", kIntroStartField},
    {MarkerKind::kIntroEnd, "Intro end", kIntroEndField},
    {MarkerKind::kIntroPrestart, "Intro prestart", kIntroPrefixField},
    {MarkerKind::kIntroLoopBegin, "Intro loop begin", kIntroLoopStartField},
    {MarkerKind::kIntroLoopEnd, "Intro loop end", kIntroLoopEndField},
    {MarkerKind::kIntroBeat, "Intro beat", kIntroBeatListEditor},
    {MarkerKind::kBreakBegin, "Break begin", kBreakStartField},
    {MarkerKind::kBreakEnd, "Break end", kBreakEndField},
    {MarkerKind::kBreakContinue, "Break continue", kBreakContinueField},
    {MarkerKind::kBreakMute, "Break mute", kBreakMuteField},
    {MarkerKind::kBreakLoopBegin, "Break loop begin", kBreakLoopStartField},
    {MarkerKind::kBreakLoopEnd, "Break loop end", kBreakLoopEndField},
    {MarkerKind::kBreakBeat, "Break beat", kBreakBeatListEditor},
    {MarkerKind::kSkipBegin, "Skip begin", kSkipStartField},
    {MarkerKind::kSkipEnd, "Skip end", kSkipEndField},
};

void SetField(int gadget, std::string_view text) { gui::SetGadgetText(gadget, text); }

// SetIfEmpty: a partner never overwrites a marker the user has set.
void SetIfEmpty(int gadget, std::string_view text) {
  if (!FieldIsSet(gadget)) SetField(gadget, text);
}

// FileSeconds: the loaded file's length; 0 without a file (no partner fits).
double FileSeconds() {
  const HSTREAM s = WaveView.decodeStream;
  if (s == 0 || BASS_ChannelGetLength == nullptr) return 0.0;
  const QWORD bytes = BASS_ChannelGetLength(s, BASS_POS_BYTE);
  if (bytes == QWORD(-1)) return 0.0;
  return BASS_ChannelBytes2Seconds(s, bytes);
}

// AfterMarkerChange: the markers redrawn over the bare waveform, the cursor
// over them, the controls refreshed for the changed set.
void AfterMarkerChange() {
  DrawAllMarkers(ImageWaveform);
  DrawCursorLine();
  RefreshMarkerControls();
  gui::SetActiveGadget(kWaveformCanvas);
}

void RefreshBpmField() { WriteBpmField(BpmFromMarkers()); }

}  // namespace

std::string_view MarkerKindName(MarkerKind kind) { return kKinds[static_cast<int>(kind)].name; }

std::optional<MarkerKind> MarkerKindOf(std::string_view text) {
  for (const KindRow& row : kKinds)
    if (row.name == text) return row.kind;
  return std::nullopt;
}

int MarkerField(MarkerKind kind) { return kKinds[static_cast<int>(kind)].field; }

std::optional<MarkerKind> ShownMarkerKind() { return MarkerKindOf(gui::GetGadgetText(kMarkerKindCombo)); }

std::string FieldText(int gadget) { return gui::GetGadgetText(gadget); }
bool FieldIsSet(int gadget) { return !FieldText(gadget).empty(); }
double FieldTime(int gadget) { return ParseTime(FieldText(gadget)); }

std::string BeatListLines(std::string_view text) {
  std::string t(text);
  std::replace(t.begin(), t.end(), '\r', '\n');
  return t;
}

std::int64_t BeatCount(std::string_view text) {
  auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  return static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), isBreak));
}

std::string BeatAt(std::string_view text, std::int64_t j) {
  const std::string t = BeatListLines(text);
  std::size_t begin = 0;
  for (std::int64_t field = 1; field < j; ++field) {
    const std::size_t lf = t.find('\n', begin);
    if (lf == std::string::npos) return {};
    begin = lf + 1;
  }
  if (j < 1) return {};
  const std::size_t end = t.find('\n', begin);
  return t.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<std::string> BeatTimes(std::string_view text) {
  const std::string t = BeatListLines(text);
  std::vector<std::string> beats;
  std::size_t begin = 0;
  for (std::size_t lf = t.find('\n'); lf != std::string::npos; lf = t.find('\n', begin)) {
    beats.push_back(t.substr(begin, lf - begin));
    begin = lf + 1;
  }
  return beats;
}

std::string WithBeatAdded(std::string_view text, std::string_view time) {
  std::string t = BeatListLines(text);
  if (!t.empty() && t.back() != '\n') t += '\n';
  t += time;
  t += '\n';
  return t;
}

std::string WithoutLastBeat(std::string_view text) {
  const std::string t = BeatListLines(text);
  const std::int64_t n = BeatCount(t);
  if (n <= 1) return {};
  // Keep the first n - 1 entries with their line breaks.
  std::size_t at = 0;
  for (std::int64_t k = 0; k < n - 1; ++k) at = t.find('\n', at) + 1;
  return t.substr(0, at);
}

float ReadBpmField() {
  const double v = ParseDecimal(gui::GetGadgetText(kBpmField));
  const float bpm = static_cast<float>(v);
  return std::isfinite(bpm) ? bpm : 0.0f;
}

void WriteBpmField(float bpm) { gui::SetGadgetText(kBpmField, FormatFixed(static_cast<double>(bpm), 2)); }

void AddMarker(int) {
  const std::optional<MarkerKind> kind = ShownMarkerKind();
  const std::string c = gui::GetGadgetText(kCursorTimeLabel);
  const double pos = ParseTime(c);
  const float bpm = ReadBpmField();
  const bool partners = bpm > 60.0f && bpm < 170.0f;
  const double d = partners ? 60.0 / static_cast<double>(bpm) * 32.0 : 0.0;
  const double len = FileSeconds();
  const std::string after = FormatTime(pos + d);
  const bool beforeFits = partners && pos - d >= 0.0;
  const std::string before = beforeFits ? FormatTime(pos - d) : std::string();
  const bool afterFits = partners && pos + d < len;

  bool refreshBpm = false;
  if (kind) {
    switch (*kind) {
      case MarkerKind::kSkipBegin:
      case MarkerKind::kSkipEnd:
        SetField(MarkerField(*kind), c);
        break;
      case MarkerKind::kIntroLoopBegin:
      case MarkerKind::kIntroLoopEnd:
      case MarkerKind::kBreakLoopBegin:
      case MarkerKind::kBreakLoopEnd:
        SetField(MarkerField(*kind), c);
        refreshBpm = true;
        break;
      case MarkerKind::kIntroBegin:
        SetField(kIntroStartField, c);
        if (afterFits) SetIfEmpty(kIntroEndField, after);
        refreshBpm = true;
        break;
      case MarkerKind::kIntroEnd:
        SetField(kIntroEndField, c);
        if (beforeFits) SetIfEmpty(kIntroStartField, before);
        refreshBpm = true;
        break;
      case MarkerKind::kBreakBegin:
        SetField(kBreakStartField, c);
        if (afterFits) SetIfEmpty(kBreakEndField, after);
        refreshBpm = true;
        break;
      case MarkerKind::kBreakEnd:
        SetField(kBreakEndField, c);
        if (beforeFits) SetIfEmpty(kBreakStartField, before);
        refreshBpm = true;
        break;
      case MarkerKind::kIntroPrestart:
        SetField(kIntroPrefixField, FormatTime(FieldTime(kIntroStartField) - pos));
        break;
      case MarkerKind::kBreakMute:
        SetField(kBreakMuteField, FormatTime(FieldTime(kBreakEndField) - pos));
        break;
      case MarkerKind::kBreakContinue:
        SetField(kBreakContinueField, FormatTime(pos - FieldTime(kBreakEndField)));
        break;
      case MarkerKind::kIntroBeat:
      case MarkerKind::kBreakBeat:
        SetField(MarkerField(*kind), WithBeatAdded(FieldText(MarkerField(*kind)), c));
        break;
    }
  }
  if (refreshBpm) RefreshBpmField();
  AfterMarkerChange();
}

void DeleteMarker(int) {
  const std::optional<MarkerKind> kind = ShownMarkerKind();
  auto clear = [](std::initializer_list<int> fields) {
    for (int g : fields) SetField(g, "");
  };
  bool refreshBpm = false;
  if (kind) {
    switch (*kind) {
      case MarkerKind::kSkipBegin:
      case MarkerKind::kSkipEnd:
      case MarkerKind::kIntroPrestart:
      case MarkerKind::kBreakMute:
      case MarkerKind::kBreakContinue:
        clear({MarkerField(*kind)});
        break;
      case MarkerKind::kIntroLoopBegin:
      case MarkerKind::kIntroLoopEnd:
      case MarkerKind::kBreakLoopBegin:
      case MarkerKind::kBreakLoopEnd:
        clear({MarkerField(*kind)});
        refreshBpm = true;
        break;
      // An intro without one of its ends keeps nothing that lives inside it;
      // the break keeps its loop, which stays valid for a re-placed end.
      case MarkerKind::kIntroBegin:
      case MarkerKind::kIntroEnd:
        clear({MarkerField(*kind), kIntroPrefixField, kIntroBeatListEditor, kIntroLoopStartField, kIntroLoopEndField});
        refreshBpm = true;
        break;
      case MarkerKind::kBreakBegin:
      case MarkerKind::kBreakEnd:
        clear({MarkerField(*kind), kBreakMuteField, kBreakContinueField, kBreakBeatListEditor});
        refreshBpm = true;
        break;
      case MarkerKind::kIntroBeat:
      case MarkerKind::kBreakBeat:
        SetField(MarkerField(*kind), WithoutLastBeat(FieldText(MarkerField(*kind))));
        break;
    }
  }
  if (refreshBpm) RefreshBpmField();
  AfterMarkerChange();
}

void OnMarkerTypeChange(int) {
  RefreshMarkerControls();
  gui::SetActiveGadget(kWaveformCanvas);
}

double ParseTimeOrFar(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t.empty() ? 10000.0 : ParseTime(text);
}

std::string BeatListToEditor(std::string_view stored) {
  std::string t(stored);
  std::replace(t.begin(), t.end(), ':', '.');
  ReplaceAll(t, "\\n", "\r");
  ReplaceAll(t, "\\r", "\r");
  std::replace(t.begin(), t.end(), '\n', '\r');
  return t;
}

}  // namespace collection
