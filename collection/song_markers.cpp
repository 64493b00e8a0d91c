/*
 * Adds and deletes the marker of the kind the combo shows by writing times into the form's marker
 * fields. Add takes the cursor label's time and, for a section begin or end, may fill the empty
 * partner field 32 beats away. Delete empties a field together with the fields that depend on it,
 * or drops the last beat of a beat list. Both refresh the BPM field after a section or loop
 * change, then redraw the markers and cursor, refresh the controls and focus the canvas.
 */
#include "collection/song_markers.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "collection/beat_list_text.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_drawing.h"
#include "collection/marker_fields.h"
#include "collection/marker_kinds.h"
#include "collection/marker_rules.h"
#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

namespace {

void SetField(int gadget, std::string_view text) { gui::SetGadgetText(gadget, text); }

// SetIfEmpty: a partner never overwrites a marker the user has set.
void SetIfEmpty(int gadget, std::string_view text) {
  if (!FieldIsSet(gadget)) SetField(gadget, text);
}

// FileSeconds: the loaded file's length; 0 without a file (no partner fits).
double FileSeconds() {
  // A missing stream, an unloaded length function or a failed length query (QWORD(-1)) each give
  // 0, so for any cursor at or after 0 no after-partner fits.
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

void AddMarker(int) {
  const std::optional<MarkerKind> kind = ShownMarkerKind();
  const std::string c = gui::GetGadgetText(kCursorTimeLabel);
  const double pos = ParseTime(c);
  const float bpm = ReadBpmField();
  // The span d is 32 beats in seconds: at 120 BPM, 60/120*32 = 16 s, so a begin at 60 s offers an
  // end at 76 s. Outside the open range 60 to 170, d is 0 and no partner is placed.
  const bool partners = bpm > 60.0f && bpm < 170.0f;
  const double d = partners ? 60.0 / static_cast<double>(bpm) * 32.0 : 0.0;
  const double len = FileSeconds();
  const std::string after = FormatTime(pos + d);
  // A partner must lie within [0, file length): before needs pos - d >= 0, and after needs pos + d
  // below the length.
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
      // The prestart stores a distance, not a time: intro start minus cursor, so a start at 10 s
      // with the cursor at 8 s stores 2 s.
      case MarkerKind::kIntroPrestart:
        SetField(kIntroPrefixField, FormatTime(FieldTime(kIntroStartField) - pos));
        break;
      // Mute is measured back from the break end, and continue forward from it; both depend on the
      // break end already being set.
      case MarkerKind::kBreakMute:
        SetField(kBreakMuteField, FormatTime(FieldTime(kBreakEndField) - pos));
        break;
      case MarkerKind::kBreakContinue:
        SetField(kBreakContinueField, FormatTime(pos - FieldTime(kBreakEndField)));
        break;
      // A beat is appended to the kind's list rather than replacing it.
      case MarkerKind::kIntroBeat:
      case MarkerKind::kBreakBeat:
        SetField(MarkerField(*kind), WithBeatAdded(FieldText(MarkerField(*kind)), c));
        break;
    }
  }
  // Only section and loop markers feed BpmFromMarkers, so only they refresh the BPM field.
  if (refreshBpm) RefreshBpmField();
  AfterMarkerChange();
}

void DeleteMarker(int) {
  const std::optional<MarkerKind> kind = ShownMarkerKind();
  // Empties every listed field, so one case can clear a marker and its dependents together.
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
        // Only the last beat is removed; the rest of the list stays.
        SetField(MarkerField(*kind), WithoutLastBeat(FieldText(MarkerField(*kind))));
        break;
    }
  }
  if (refreshBpm) RefreshBpmField();
  AfterMarkerChange();
}

// No field changes here, so nothing is redrawn; only the controls follow the new kind.
void OnMarkerTypeChange(int) {
  RefreshMarkerControls();
  gui::SetActiveGadget(kWaveformCanvas);
}

}  // namespace collection
