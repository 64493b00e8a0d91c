// The collection editor over 100,000 songs, without its audio engine:
// - start-up to an idle window: folders, configuration, window, table
//   migration check, the record list filled, the first record shown and every
//   pending window event handled (target 1 s);
// - "Find" with a text that matches no cell, over all nine cells of every
//   row, up to its "Nothing found" box (answered at once) (target 50 ms);
// - a sort by each column of the Order combo, the list refilled and the
//   record at the selected row shown.
// ORVELLO_BENCH_BRIEF=1 runs each once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/music_table.h"
#include "collection/record_actions.h"
#include "common/app_folder.h"
#include "common/number_text.h"
#include "platform/gui/gui.h"
#include "platform/os/sqlite_db.h"

namespace {

constexpr int kSongs = 100000;
namespace fs = std::filesystem;

const char* const kWords[] = {"Lunar", "Velvet", "Crystal", "Hollow", "Solar", "Golden", "Electric", "Silent",
                              "Midnight", "Neon", "Deep", "Open", "Falling", "Second", "Night", "Avenue"};
const char* const kGenres[] = {"House", "Deep House", "Techno", "Progressive House", "Tech House", "Trance"};
const char* const kCountries[] = {"Belgium", "Italy", "France", "Sweden", "Germany", "United Kingdom", "Netherlands"};

// Folder: a program folder with a configuration and a song table of kSongs
// rows, made once and kept between runs.
std::string Folder() {
  static std::string app;
  if (!app.empty()) return app;
  const fs::path dir = fs::path(ORVELLO_BENCH_TMP) / "collection-editor";
  const fs::path database = dir / "data" / "database.sqlite";
  fs::create_directories(dir / "music");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "config.txt") << "MusicPath: " << (dir / "music").string() << "\r\n";
  if (!fs::exists(database)) {
    const fs::path building = dir / "data" / "building.sqlite";
    fs::remove(building);
    CreateMusicDatabase(building.string());
    os::SqliteDb db;
    db.Open(building.string(), os::DbOpenMode::kReadWrite);
    db.Exec("BEGIN");
    os::SqliteStatement st;
    st.Prepare(db,
               "INSERT INTO music (artist, title, bpm, introstart, introend, breakstart, breakend, genre, filename, "
               "year, label, catno, country) VALUES (?1, ?2, ?3, '00.10.0000', '00.26.0000', '03.20.0000', "
               "'03.36.0000', ?4, ?5, ?6, ?7, ?8, ?9)");
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    for (int i = 0; i < kSongs; ++i) {
      const std::string artist = std::string(kWords[next(16)]) + " " + kWords[next(16)];
      const std::string title = std::string(kWords[next(16)]) + " " + kWords[next(16)] + " " + std::to_string(i);
      const char* genre = kGenres[next(6)];
      st.Reset();
      st.BindText(1, artist);
      st.BindText(2, title);
      st.BindText(3, FormatNumber(70.0 + next(11000) / 100.0));
      st.BindText(4, genre);
      st.BindText(5, std::string(genre) + "\\\\" + artist + " - " + title + ".mp3");
      st.BindInt64(6, 1950 + next(75));
      st.BindText(7, std::string(kWords[next(16)]) + " Records");
      st.BindText(8, "CAT " + std::to_string(next(1000)));
      st.BindText(9, kCountries[next(7)]);
      st.Step();
    }
    st.Finish();
    db.Exec("COMMIT");
    db.Close();
    fs::rename(building, database);
  }
  app = ToBackslashes(dir.string() + "/");
  return app;
}

void StopEditor() {
  collection::CloseCollection(collection::AudioStart::kSkip);
  for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  gui::DiscardQueuedEvents();
}

// Idle: handles window events until none is pending.
void Idle() {
  for (int quiet = 0; quiet < 3;) quiet = gui::PollEvent() == gui::kEventNone ? quiet + 1 : 0;
}

void BM_StartupToIdleWindow(benchmark::State& state) {
  const std::string app = Folder();
  for (auto _ : state) {
    if (collection::StartCollection(app, collection::AudioStart::kSkip) != collection::StartOutcome::kRunning) {
      state.SkipWithError("start-up failed");
      break;
    }
    Idle();
    state.PauseTiming();
    if (collection::RecordCount != kSongs) state.SkipWithError("not every song listed");
    StopEditor();
    state.ResumeTiming();
  }
}

// StartedEditor: the editor running on the big collection, for the list actions.
void StartedEditor() {
  static bool started = false;
  if (started) return;
  collection::StartCollection(Folder(), collection::AudioStart::kSkip);
  Idle();
  started = true;
}

void BM_FindWithoutMatch(benchmark::State& state) {
  StartedEditor();
  // A short text, as users type it: no cell is too short to be searched.
  gui::SetGadgetText(collection::kSearchField, "xyzzy");
  for (auto _ : state) collection::FindRecord();
}

void BM_SortByColumn(benchmark::State& state) {
  StartedEditor();
  const auto item = state.range(0);
  for (auto _ : state) {
    gui::SetGadgetState(collection::kOrderCombo, item);
    collection::SortRecordList();
  }
  state.SetLabel(collection::kOrderItems[item]);
}

}  // namespace

int main(int argc, char** argv) {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  // Dialogs are answered at once, as in an automated run.
  setenv("ORVELLO_UI_SCRIPT", "/dev/null", 1);
  benchmark::RegisterBenchmark("CollectionStartupToIdleWindow/100000", BM_StartupToIdleWindow)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 3);
  benchmark::RegisterBenchmark("CollectionFindWithoutMatch/100000", BM_FindWithoutMatch)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 10);
  benchmark::RegisterBenchmark("CollectionSortByColumn/100000", BM_SortByColumn)
      ->DenseRange(0, 8)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
