// Routines the editor calls whose own parts come with the waveform view, the
// song markers, the canvas interaction, the audio file import and "Test
// transitions". Until those parts arrive, pending_handlers.cpp gives each a
// body that does nothing (or the least that keeps the form working: saving,
// help, beat lists as text); each part replaces its bodies there.
#pragma once
#include <string>
#include <string_view>

#include "collection/collection_waveview.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/song_markers.h"

namespace collection {

// Song markers, their rules and the BPM from them: song_markers.h,
// marker_rules.h, marker_bpm.h.

// Audio file import.
void ChooseAudioFile(int eventType);

// Test transitions.
void OnTestTransitionsButton(int eventType);

}  // namespace collection
