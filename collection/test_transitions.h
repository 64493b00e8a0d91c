// "Test transitions": the record saved, then the player started on it and
// songs of a similar tempo, the editor waiting until the player ends.
// GUI thread only.
#pragma once

namespace collection {

// OnTestTransitionsButton: ignored while a record is being loaded; else the
// record is saved and, when it passed its checks, TestTransitions runs.
void OnTestTransitionsButton(int eventType = 0);

// TestTransitions: stops a playing preview; checks that the player program is
// in the program folder and that another song lies strictly within 3 BPM of
// the record's (BpmFromMarkers); then starts the player from the program
// folder with the id of the record the form holds (FormRecordId, whatever
// row is selected), "-1" and the tempo condition, and waits with the window
// disabled (still drawn; no handler or timer of the editor runs) until the
// player ends. A missing program, no partner or a failed start shows its
// box. A form that holds no stored record starts nothing.
void TestTransitions();

}  // namespace collection
