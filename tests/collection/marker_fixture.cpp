/*
 * Writes silent WAV files to disk and drives the collection editor's marker controls through
 * gadget text. SilentWav writes each length once per process and keeps its path in a static map.
 * StartWithSong links such a file into the music root, adds a song record pointing at it, starts
 * the editor and checks that the waveform decoded. It then empties every marker field and takes
 * the saved snapshot. The Add and Delete handlers read the marker combo and the cursor label, so
 * Kind and Cursor must be set before they run.
 */
#include "marker_fixture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_form.h"
#include "collection/song_markers.h"
#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "tests/support/editor_fixture.h"
#include "waveview/wave_view.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

// Writes the low `bytes` bytes of v in little-endian order; for example, 44100 (0xAC44) with 4
// bytes becomes 44 AC 00 00.
void Put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string SilentWav(double seconds) {
  // Keyed by whole milliseconds, truncated, so two lengths less than 1 ms apart share one file.
  static std::map<int, std::string> made;
  const int ms = static_cast<int>(seconds * 1000);
  if (auto it = made.find(ms); it != made.end()) return it->second;
  // The process id in the folder name keeps test programs running at the same time from writing
  // each other's files.
  const fs::path folder = fs::path(ORVELLO_TEST_TMP) / "collection" / ("wav." + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / ("silent" + std::to_string(ms) + ".wav");
  // Data bytes are the truncated frame count times 4 bytes a frame; 300 s gives 13,230,000 frames,
  // or 52,920,000 bytes.
  const std::uint32_t data = static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 44100) * 4);
  {
    // The inner scope closes the stream, which flushes the 44-byte header before the file is
    // resized.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    // RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus the
    // data.
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);          // PCM
    Put(out, 2, 2);          // stereo
    Put(out, 44100, 4);
    Put(out, 44100 * 4, 4);  // bytes a second
    Put(out, 4, 2);          // bytes a frame
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
  }
  // Growing the file fills the new bytes with zeros, so the samples are silence without being
  // written one by one.
  fs::resize_file(path, 44 + data);  // the samples: zeros
  made[ms] = path.string();
  return made[ms];
}

void MarkerTest::StartWithSong(double seconds) {
  ASSERT_TRUE(test_support::CoreEngineReady(LibraryProgram::Collection)) << "the audio engine did not start";
  // The link fails if song.wav already exists, so a test can call this only once.
  fs::create_symlink(SilentWav(seconds), music_ / "House" / "song.wav");
  Song s = SongOf("A", "B", "House\\\\song.wav");
  AddSongs({s});
  ASSERT_TRUE(Start());
  ASSERT_FALSE(gui::GetGadgetText(kFileField).empty());
  ASSERT_NE(WaveView.decodeStream, 0u) << "the waveform did not load";
  // Showing the record may fill marker fields from it; clearing them afterwards gives each test an
  // empty marker set.
  ClearMarkers();
  SavedSnapshot = RecordSnapshot();  // the emptied form counts as the shown record
}

void MarkerTest::ClearMarkers() {
  for (int g : {kIntroStartField, kIntroEndField, kBreakEndField, kIntroPrefixField, kBreakStartField,
                kIntroBeatListEditor, kBreakBeatListEditor, kBreakContinueField, kBreakMuteField, kIntroLoopEndField,
                kBreakLoopEndField, kIntroLoopStartField, kBreakLoopStartField, kIntroLoopRepeatField,
                kBreakLoopRepeatField, kSkipStartField, kSkipEndField})
    gui::SetGadgetText(g, "");
  gui::SetGadgetText(kBpmField, "");
  // The stored BPM is reset along with its field, so no earlier value feeds the marker BPM logic.
  RecordBpm = 0;
}

void MarkerTest::Kind(const std::string& kind) { gui::SetGadgetText(kMarkerKindCombo, kind); }
void MarkerTest::Cursor(const std::string& time) { gui::SetGadgetText(kCursorTimeLabel, time); }
void MarkerTest::Set(int gadget, const std::string& text) { gui::SetGadgetText(gadget, text); }
std::string MarkerTest::Text(int gadget) const { return gui::GetGadgetText(gadget); }
bool MarkerTest::Enabled(int gadget) const { return !gui::IsGadgetDisabled(gadget); }

// Order matters: the handler reads the combo's kind and the cursor label at the moment it runs.
void MarkerTest::AddAt(const std::string& kind, const std::string& time) {
  Kind(kind);
  Cursor(time);
  AddMarker(gui::kTypeLeftClick);
}

void MarkerTest::DeleteNow(const std::string& kind) {
  Kind(kind);
  DeleteMarker(gui::kTypeLeftClick);
}
