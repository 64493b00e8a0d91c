// The control kind numbers that programs pass to CreateScaledGadget. They are
// the scaling layer's own numbering (1 button ... 33 canvas), kept apart from
// the GUI layer's Kind enum: the two agree only up to the track bar, so
// casting one into the other would turn a canvas into a shortcut field.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/ui_scaling.h"

enum class ControlKind : int {
  kButton = 1,
  kText = 2,
  kLabel = 3,
  kCheckBox = 4,
  kOption = 5,
  kListBox = 6,
  kFrame = 7,
  kCombo = 8,
  kImage = 9,
  kHyperlink = 10,
  kContainer = 11,
  kReportList = 12,
  kIpAddress = 13,
  kProgressBar = 14,
  kScrollBar = 15,
  kScrollArea = 16,
  kTrackBar = 17,
  kWebView = 18,
  kImageButton = 19,
  kCalendar = 20,
  kDate = 21,
  kEditor = 22,
  kFileList = 23,
  kFileTree = 24,
  kFileCombo = 25,
  kSpin = 26,
  kTree = 27,
  kPanel = 28,
  kSplitter = 29,
  kDocumentArea = 30,
  kCodeEditor = 31,
  kShortcut = 32,
  kCanvas = 33,
};

// CreateScaledGadget with a typed kind: the same contract as the numbered form.
inline std::int64_t CreateScaledGadget(ControlKind kind, std::string_view name, int number, int x, int y,
                                       int width, int height, std::string_view text, std::int64_t p1,
                                       std::int64_t p2, std::int64_t p3, unsigned flags) {
  return CreateScaledGadget(static_cast<int>(kind), name, number, x, y, width, height, text, p1, p2, p3,
                            flags);
}
