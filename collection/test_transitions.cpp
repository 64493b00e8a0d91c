// Test transitions.
#include "collection/test_transitions.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_form.h"
#include "collection/record_saving.h"
#include "common/number_text.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/process.h"

namespace collection {

namespace {

constexpr double kBpmReach = 3.0;
// How often the wait looks at the player between redraws of the window.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

std::string PlayerProgram() { return CollectionProgramFolder + "OrvelloPlayer"; }

// HasPartner: another stored song whose BPM lies strictly between lo and hi
// (with a file name). The bounds are bound as the values their texts in the
// player's condition stand for, so the editor and the player agree on them.
bool HasPartner(int64_t id, const std::string& lo, const std::string& hi) {
  os::SqliteStatement st;
  if (!st.Prepare(EditorDb(), "SELECT filename FROM music WHERE id<>? AND bpm>? AND bpm<? ORDER BY RANDOM() LIMIT 1"))
    return false;
  st.BindInt64(1, id);
  st.BindDouble(2, ParseDecimal(lo));
  st.BindDouble(3, ParseDecimal(hi));
  return st.Step() == os::StepResult::kRow && !st.ColumnText(0).empty();
}

// RunPlayer: starts the player and waits until it ends, the window drawn
// but taking no input; false when it could not be started.
bool RunPlayer(const std::vector<std::string>& argv) {
  os::ChildProcess player;
  os::ProcessOptions options;
  // Its output is not wanted: it goes nowhere rather than into a pipe that
  // would fill and stop the player.
  options.output = os::ChildOutput::kDiscard;
  options.working_folder = CollectionProgramFolder;
  if (!player.Start(argv, options)) return false;
  // The window is drawn at least once in its disabled state, however soon
  // the player ends.
  for (;;) {
    gui::KeepDrawing();
    if (!player.Running()) break;
    std::this_thread::sleep_for(kWaitStep);
  }
  player.Wait();
  return true;
}

}  // namespace

void OnTestTransitionsButton(int) {
  if (RecordLoading) return;
  if (!SaveRecord().empty()) return;
  TestTransitions();
}

void TestTransitions() {
  // The song tried is the one the form holds, just saved: none without one.
  const std::optional<int64_t> id = NewRecordMode ? std::nullopt : RecordIdValue(FormRecordId);
  const float bpm = BpmFromMarkers();
  const double lo = double(bpm) - kBpmReach;
  const double hi = double(bpm) + kBpmReach;
  const std::string loText = FormatNumber(lo), hiText = FormatNumber(hi);
  if (gui::GetGadgetText(kPlayButton) == "Stop") StopPreview();
  if (!id) return;
  // The player takes a song id without a sign: "-1" asks it for a random mix.
  if (*id < 0) {
    gui::MessageBox("Warning", "A record with a negative id cannot be tested: the player takes no such id.",
                    gui::kMessageOk | gui::kIconWarning);
    return;
  }

  const std::string program = PlayerProgram();
  if (!os::IsFile(program)) {
    gui::MessageBox("Warning", program + " not found", gui::kMessageOk | gui::kIconError);
    return;
  }
  if (!HasPartner(*id, loText, hiText)) {
    gui::MessageBox("Warning",
                    "Add first another record with a BPM between " + FormatFixed(lo, 2) + " and " + FormatFixed(hi, 2),
                    gui::kMessageOk | gui::kIconWarning);
    return;
  }

  gui::DisableWindow(kCollectionWindow, true);
  // The player reads its third parameter with "_" for every blank.
  const std::vector<std::string> argv = {program, std::to_string(*id), "-1",
                                         "_bpm>" + loText + "_AND_bpm<" + hiText};
  if (!RunPlayer(argv))
    gui::MessageBox("Error", "Orvello Player could not be executed", gui::kMessageOk | gui::kIconError);
  gui::DisableWindow(kCollectionWindow, false);
}

}  // namespace collection
