// Routines the editor calls whose own parts come with the waveform view, the
// song markers and the canvas interaction. Until those parts arrive,
// pending_handlers.cpp gives each a body that does nothing (or the least that
// keeps the form working: saving, help, beat lists as text); each part
// replaces its bodies there.
#pragma once
#include <string>
#include <string_view>

#include "collection/collection_waveview.h"

namespace collection {

// Song markers and their rules.
void AddMarker(int eventType);
void DeleteMarker(int eventType);
void OnMarkerTypeChange(int eventType);
void RefreshMarkerControls();
// ValidateMarkers: the marker error lines ("- " + text + CR each), "" when none.
std::string ValidateMarkers();
// BpmFromMarkers: the record's BPM from its markers, else RecordBpm.
float BpmFromMarkers();
// BeatListToEditor: a stored beat list as the editor's text (its "\r" and
// "\n" sequences as line breaks).
std::string BeatListToEditor(std::string_view stored);

}  // namespace collection
