#include "collection/marker_drawing.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "collection/beat_list_text.h"
#include "collection/collection_window.h"
#include "collection/marker_fields.h"
#include "common/text_replace.h"
#include "common/time_text.h"
#include "editor/marker_label_font.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

namespace {

constexpr int kLabelOffset = 70;  // a right-aligned label ends at its line
constexpr int kBeatRowStep = 20;  // every second beat one row lower

struct MarkerRow {
  std::string_view name;
  int field;
  bool top;
  int row;
  bool right;
};

constexpr MarkerRow kMarkers[] = {
    {"Intro prestart", kIntroPrefixField, true, 20, false},
    {"Intro begin", kIntroStartField, true, 0, false},
    {"Intro end", kIntroEndField, false, 0, true},
    {"Intro loop begin", kIntroLoopStartField, true, 40, false},
    {"Intro loop end", kIntroLoopEndField, false, 40, true},
    {"Break begin", kBreakStartField, true, 0, false},
    {"Break end", kBreakEndField, false, 0, true},
    {"Break mute", kBreakMuteField, true, 20, false},
    {"Break continue", kBreakContinueField, false, 20, false},
    {"Break loop begin", kBreakLoopStartField, true, 40, false},
    {"Break loop end", kBreakLoopEndField, false, 40, true},
    {"Skip begin", kSkipStartField, true, 0, false},
    {"Skip end", kSkipEndField, false, 0, true},
};

gui::Handle LabelFont() {
  const int font = MarkerLabelFont();
  return font != 0 ? gui::FontHandle(font) : 0;
}

void EraseAll(std::string& s, std::string_view what) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

bool Set(int gadget) { return FieldIsSet(gadget); }

// MarkerTime: the time text at which a named marker is drawn, "" when its
// rules say it is not drawn. Offsets become positions from their anchors.
std::string MarkerTime(std::string_view name, std::string_view value) {
  if (value.empty()) return {};
  const double v = ParseTime(value);
  if (name == "Skip begin" || name == "Skip end")
    return Set(kIntroEndField) && Set(kBreakStartField) ? std::string(value) : std::string();
  if (name == "Intro loop begin" || name == "Intro loop end")
    return Set(kIntroStartField) && Set(kIntroEndField) ? std::string(value) : std::string();
  if (name == "Break loop begin" || name == "Break loop end")
    return Set(kBreakStartField) && Set(kBreakEndField) ? std::string(value) : std::string();
  if (name == "Intro prestart")
    return Set(kIntroStartField) ? FormatTime(FieldTime(kIntroStartField) - v) : std::string();
  if (name == "Break mute") return Set(kBreakEndField) ? FormatTime(FieldTime(kBreakEndField) - v) : std::string();
  if (name == "Break continue")
    return Set(kBreakEndField) ? FormatTime(FieldTime(kBreakEndField) + v) : std::string();
  return std::string(value);
}

std::int64_t Column(const ViewColumns& columns, std::string_view timeText) {
  return columns.Of(ParseTime(timeText));
}

// DrawSkipHatching: vertical strokes every 5 columns from just after the skip begin up to
// its end and horizontal strokes every 5 rows between them; only the part over the
// canvas is drawn, pixel for pixel as the whole would be, so a skip end far past the
// file costs no more than one within the view.
void DrawSkipHatching(const ViewColumns& columns) {
  const std::int64_t x1 = Column(columns, FieldText(kSkipStartField));
  const std::int64_t x2 = Column(columns, FieldText(kSkipEndField));
  const std::int64_t w = WaveView.canvasWidth;
  const int h = static_cast<int>(WaveView.canvasHeight);
  std::int64_t x = x1 + 1;
  if (x < 0) x += (-x + 4) / 5 * 5;  // the first stroke over the canvas
  for (; x <= x2 && x < w; x += 5) gui::Box(static_cast<int>(x), 0, 1, h, kSkipHatchColour);
  const std::int64_t left = std::max<std::int64_t>(x1, 0), right = std::min(x2, w);
  if (right <= left) return;
  for (int y = 0; y <= h; y += 5) gui::Box(static_cast<int>(left), y, static_cast<int>(right - left), 1, kSkipHatchColour);
}

// A beat whose field is empty: drawn nowhere, it still takes its turn of rows.
constexpr std::int64_t kNoBeat = std::numeric_limits<std::int64_t>::min();

// BeatColumns: the column of every beat of a list, read once for both passes.
std::vector<std::int64_t> BeatColumns(const ViewColumns& columns, const std::vector<std::string>& beats) {
  std::vector<std::int64_t> out;
  out.reserve(beats.size());
  for (const std::string& b : beats) out.push_back(b.empty() ? kNoBeat : Column(columns, b));
  return out;
}

// A beat list as drawn: its columns and the word its labels begin with.
struct BeatList {
  const std::vector<std::int64_t>* columns;
  const char* word;
};

// DrawBeatLines: the line of every beat over the canvas. The lines are alike, so a
// column is drawn once however many beats it holds.
void DrawBeatLines(std::initializer_list<BeatList> lists) {
  std::vector<bool> drawn(static_cast<std::size_t>(WaveView.canvasWidth), false);
  for (const BeatList& list : lists) {
    for (std::int64_t x : *list.columns) {
      if (x == kNoBeat || x < 0 || x >= WaveView.canvasWidth || drawn[static_cast<std::size_t>(x)]) continue;
      drawn[static_cast<std::size_t>(x)] = true;
      DrawMarkerLine(x, kMarkerLineColour);
    }
  }
}

// DrawBeatLabels: the beats' labels in order, each over those before it, odd beats on
// `beatRow`, even ones a step lower. A label that a later one at the same place covers
// wholly (one at least as wide: the labels are opaque and of one height) is not drawn,
// so a dense list (thousands of beats on a few hundred columns) draws only the labels
// that show, pixel for pixel as drawing all of them would.
void DrawBeatLabels(std::initializer_list<BeatList> lists, std::int64_t beatRow) {
  struct Label {
    std::int64_t x;
    bool lower;
    const char* word;
    std::size_t beat;
  };
  std::vector<Label> labels;
  for (const BeatList& list : lists) {
    for (std::size_t j = 1; j <= list.columns->size(); ++j) {
      const std::int64_t x = (*list.columns)[j - 1];
      if (x != kNoBeat && MarkerLabelCanShow(x)) labels.push_back({x, j % 2 == 0, list.word, j});
    }
  }
  auto text = [](const Label& l) { return MarkerLabelText(l.word + std::to_string(l.beat), false); };
  // In a font of one width for every character every label is as wide as any other.
  const bool oneWidth = gui::TextWidth("iiiiiiiiii") == gui::TextWidth("MMMMMMMMMM");
  // The widest label drawn later at each place, walking back from the last.
  const std::int64_t places = WaveView.canvasWidth + kMarkerLabelReach;
  std::vector<int> widestLater(static_cast<std::size_t>(2 * places), -1);
  std::vector<bool> shows(labels.size(), false);
  for (std::size_t k = labels.size(); k-- > 0;) {
    const Label& l = labels[k];
    int& widest = widestLater[static_cast<std::size_t>(2 * (l.x + kMarkerLabelReach) + (l.lower ? 1 : 0))];
    if (widest >= 0 && oneWidth) continue;
    const int width = gui::TextWidth(text(l));
    shows[k] = width > widest;
    widest = std::max(widest, width);
  }
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (!shows[k]) continue;
    const Label& l = labels[k];
    DrawMarkerLabel(l.x, static_cast<int>(beatRow + (l.lower ? kBeatRowStep : 0)), text(l), kMarkerLabelColour,
                    kMarkerLabelBack);
  }
}

}  // namespace

std::string MarkerLabelText(std::string_view name, bool rightAligned) {
  std::string label(name);
  EraseAll(label, " begin");
  EraseAll(label, " end");
  EraseAll(label, "Intro ");
  EraseAll(label, "Break ");
  ReplaceAll(label, "prestart", "Start");
  ReplaceAll(label, "continue", "Cont.");
  label = label.substr(0, 7);
  if (rightAligned) {
    label = "/" + label;
    label = label.size() >= 7 ? label.substr(0, 7) : std::string(7 - label.size(), ' ') + label;
  } else {
    label.resize(7, ' ');
  }
  return " " + label + "  ";
}

void DrawMarker(const ViewColumns& columns, std::string_view name, bool top, std::string_view value,
                std::int64_t row, MarkerPass pass, bool rightAligned) {
  const std::string time = MarkerTime(name, value);
  if (time.empty()) return;
  std::int64_t x = Column(columns, time);
  if (pass == MarkerPass::kLines) {
    DrawMarkerLine(x, kMarkerLineColour);
    if (name == "Skip begin" && Set(kSkipStartField) && Set(kSkipEndField)) DrawSkipHatching(columns);
    return;
  }
  if (rightAligned) x -= kLabelOffset;
  const std::int64_t h = WaveView.canvasHeight;
  const int y = static_cast<int>(top ? row : h - 14 - row);
  gui::DrawingFont(LabelFont());
  DrawMarkerLabel(x, y, MarkerLabelText(name, rightAligned), kMarkerLabelColour, kMarkerLabelBack);
}

void DrawAllMarkers(int baseImage) {
  if (!gui::IsImage(baseImage) || !gui::StartDrawing(gui::CanvasOutput(kWaveformCanvas))) return;
  gui::DrawImage(gui::ImageHandle(baseImage), 0, 0);
  // Without a usable view no column can be computed: the base image alone.
  if (WaveViewUsable() && WaveView.bytesPerColumn > 0) {
    const ViewColumns columns = CurrentViewColumns();
    const std::int64_t beatRow = WaveView.canvasHeight / 2 - 6;
    const std::vector<std::int64_t> intro = BeatColumns(columns, BeatTimes(FieldText(kIntroBeatListEditor)));
    const std::vector<std::int64_t> brk = BeatColumns(columns, BeatTimes(FieldText(kBreakBeatListEditor)));
    // Beats can be many (a damaged list may hold thousands): only what shows of them
    // over the canvas is drawn.
    const std::initializer_list<BeatList> beats = {{&intro, "Intro beat "}, {&brk, "Break beat "}};
    for (const MarkerRow& r : kMarkers)
      DrawMarker(columns, r.name, r.top, FieldText(r.field), r.row, MarkerPass::kLines, r.right);
    DrawBeatLines(beats);
    for (const MarkerRow& r : kMarkers)
      DrawMarker(columns, r.name, r.top, FieldText(r.field), r.row, MarkerPass::kLabels, r.right);
    gui::DrawingFont(LabelFont());
    DrawBeatLabels(beats, beatRow);
  }
  gui::GrabDrawingImage(ImageMarkers, 0, 0, static_cast<int>(WaveView.canvasWidth),
                        static_cast<int>(WaveView.canvasHeight));
  gui::StopDrawing();
}

}  // namespace collection
