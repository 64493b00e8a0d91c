// The Add and Delete operations on the song's markers at the waveform cursor,
// for the kind the marker combo shows (the kinds: marker_kinds.h; the fields
// that hold the markers: marker_fields.h). GUI thread only.
#pragma once

namespace collection {

// AddMarker: places the combo's kind at the cursor (the cursor label's text),
// with the automatic partner of a section begin or end 32 beats away when the
// BPM field holds a BPM strictly between 60 and 170, the partner lies inside
// the file and its field is empty; refreshes the BPM field from the markers
// after a section or loop marker; redraws the markers and the cursor,
// refreshes the marker controls and gives the canvas the keyboard focus. The
// event type is not used. Add is enabled only where the kind may be placed.
void AddMarker(int eventType);
// DeleteMarker: empties the combo's kind and the markers that depend on it
// (or removes the last beat of a beat kind), then as AddMarker's last steps.
void DeleteMarker(int eventType);
// OnMarkerTypeChange: marker controls refreshed, focus to the canvas.
void OnMarkerTypeChange(int eventType);

}  // namespace collection
