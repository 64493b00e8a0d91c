// The waveform canvas's mouse and keyboard gestures in the collection editor:
// the time tooltip, press and drag selecting, double clicks selecting the
// region around the cursor, the right click asking a loop's repeat count, the
// wheel zooming and the space bar previewing. GUI thread only.
#pragma once
#include <cstdint>
#include <string_view>

namespace collection {

// OnCollectionCanvasEvent (collection_waveview.h) reads the event's column
// and hands the event to OnCanvasEventAt.

// OnCanvasEventAt: one canvas event of kind `eventType` with the pointer over
// column x. While a selection is dragged, an event beside the canvas ends the
// drag at the view's begin or end (the canvas keeps the pointer while its
// button is held). Otherwise ignored unless 0 <= x <= canvasWidth and a
// waveform is loaded; the tooltip shows the pointer's time, then: a right click inside
// a loop (at the cursor) asks its repeat count; a left double click selects
// around the cursor looking back, a right double click moves the cursor to x
// and selects looking ahead; space starts the preview unless the pointer is
// in the skip range (bounds included), or stops a running one; the wheel
// zooms out when turned towards the user, by any number of notches (unless
// the whole file is in view), and in when turned away (unless zooming in is
// disabled); press, drag and release place the cursor and select.
void OnCanvasEventAt(int eventType, std::int64_t x);

// SelectRangeBetween: makes the range between two marker time texts the
// selection, with its labels showing the exact marker times, when both are
// set, the cursor lies between them and both lie in the view (all bounds
// included). Returns 1 when it did, else 0 and nothing changes.
int SelectRangeBetween(std::string_view beginText, std::string_view endText);

// SelectAroundCursor: selects the intro loop, break loop, intro or break
// that holds the cursor (the first that fits the view), else the stretch
// from the cursor to the nearest section, offset or skip marker in the view,
// before it (`lookBack` 1) or after it (0). Loop markers and beats are never
// such ends; on equal distances the earlier marker of that list wins.
void SelectAroundCursor(int lookBack);

}  // namespace collection
