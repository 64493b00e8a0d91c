// The collection editor over 100,000 songs, without its audio engine:
// - start-up to an idle window: folders, configuration, window, table
//   migration check, the record list filled, the first record shown and every
//   pending window event handled (target 1 s);
// - "Find" with a text that matches no cell, over all nine cells of every
//   row, up to its "Nothing found" box (answered at once) (target 50 ms);
// - a sort by a column, from the user's choice in the Order combo to the
//   sorted list on screen (the event handled, the record at the selected row
//   shown, the list's visible rows painted), before and after in one run and
//   in turns: before, the list read again from the table by its ORDER BY
//   through a connection with SQLite's default page cache; after, the rows
//   the list holds sorted in memory. Everything runs on the GUI thread with
//   no pause between, so the time on screen is also the longest stall of the
//   GUI thread (target 100 ms to the screen, no stall over 50 ms); the GUI
//   thread's CPU time beside it (after_cpu_ms) is that work without the time
//   other processes of a loaded machine take its core.
// - the first sort after start-up, which also gives every year cell the form a
//   sort shows (no stall over 50 ms either).
// ORVELLO_BENCH_BRIEF=1 runs each once (the sort by three columns).
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/music_table.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/record_list.h"
#include "collection/record_list_sort.h"
#include "collection/record_list_sort.h"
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

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// UserChoosesOrder: the Order combo set to `item` and its change event queued,
// as the user's choice leaves them; the event is fetched by the caller.
void UserChoosesOrder(int64_t item) {
  gui::SetGadgetState(collection::kOrderCombo, item);
  gui::PostEvent(gui::kEventGadget, collection::kCollectionWindow, collection::kOrderCombo, gui::kTypeChange);
}

// PaintList: the list's visible rows painted now, as the screen shows them.
void PaintList() {
  auto* list = reinterpret_cast<QAbstractScrollArea*>(gui::GadgetHandle(collection::kRecordList));
  list->viewport()->repaint();
}

// SortByQuery: the sort as it was: every row read again from the table by
// its ORDER BY (through `db`), the list refilled, the record at the selected
// row shown.
void SortByQuery(const os::SqliteDb& db, int64_t item) {
  const int64_t selected = gui::GetGadgetState(collection::kRecordList);
  auto rows = collection::LoadRecordRows(db, collection::kSortColumns[item]);
  if (!rows) return;
  for (auto& row : *rows) row->cells[collection::kYearColumn] = collection::SortedYearCell(*row);
  collection::RecordRows() = std::move(*rows);
  collection::RecordListChanged();
  if (selected >= 0) gui::SetGadgetState(collection::kRecordList, selected);
  collection::ShowRecord();
}

// ThreadCpuMs: the CPU time of the calling (GUI) thread; on a loaded machine the work
// a sort itself holds the thread for, without the time other processes take the core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SortToScreen(benchmark::State& state) {
  StartedEditor();
  const auto item = state.range(0);
  auto* list = reinterpret_cast<QWidget*>(gui::GadgetHandle(collection::kRecordList));
  if (!list->isVisible()) {
    state.SkipWithError("the list is not shown");
    return;
  }
  // Before: a connection as the editor had it, with SQLite's default cache.
  os::SqliteDb before;
  before.Open(Folder() + "data\\database.sqlite", os::DbOpenMode::kReadWrite);
  std::vector<double> beforeMs, afterMs, afterCpuMs;
  for (auto _ : state) {
    // From another order each time, as a user goes from column to column.
    collection::SortRecordRows(collection::RecordRows(), item == 0 ? 1 : 0);
    collection::RecordListChanged();
    UserChoosesOrder(item);
    Clock::time_point start = Clock::now();
    if (gui::WaitEvent() != gui::kEventGadget) state.SkipWithError("no event");
    SortByQuery(before, item);
    PaintList();
    beforeMs.push_back(MsSince(start));

    collection::SortRecordRows(collection::RecordRows(), item == 0 ? 1 : 0);
    collection::RecordListChanged();
    UserChoosesOrder(item);
    start = Clock::now();
    const double cpu = ThreadCpuMs();
    if (gui::WaitEvent() != gui::kEventGadget) state.SkipWithError("no event");
    collection::HandleCollectionEvent(gui::kEventGadget);
    PaintList();
    const double ms = MsSince(start);
    afterCpuMs.push_back(ThreadCpuMs() - cpu);
    afterMs.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["before_ms"] = Median(beforeMs);
  state.counters["after_ms"] = Median(afterMs);
  state.counters["after_max_ms"] = *std::max_element(afterMs.begin(), afterMs.end());
  state.counters["after_cpu_ms"] = Median(afterCpuMs);
  state.counters["after_cpu_max_ms"] = *std::max_element(afterCpuMs.begin(), afterCpuMs.end());
  state.SetLabel(std::string(collection::kOrderItems[item]) + " (medians; time = after)");
}

// The first sort after start-up, the one that also turns every year cell into the
// form a sort shows: from the user's choice to the sorted list on screen, by Genre
// (a column of few values, so of many equal ones).
void BM_FirstSortToScreen(benchmark::State& state) {
  const std::string app = Folder();
  std::vector<double> ms, cpuMs;
  for (auto _ : state) {
    state.PauseTiming();
    if (collection::StartCollection(app, collection::AudioStart::kSkip) != collection::StartOutcome::kRunning) {
      state.SkipWithError("start-up failed");
      break;
    }
    Idle();
    UserChoosesOrder(7);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const double cpu = ThreadCpuMs();
    if (gui::WaitEvent() != gui::kEventGadget) state.SkipWithError("no event");
    collection::HandleCollectionEvent(gui::kEventGadget);
    PaintList();
    ms.push_back(MsSince(start));
    cpuMs.push_back(ThreadCpuMs() - cpu);
    state.SetIterationTime(ms.back() / 1000);
    state.PauseTiming();
    StopEditor();
    state.ResumeTiming();
  }
  if (!ms.empty()) {
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["cpu_max_ms"] = *std::max_element(cpuMs.begin(), cpuMs.end());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  // Dialogs are answered at once, as in an automated run.
  setenv("ORVELLO_UI_SCRIPT", "/dev/null", 1);
  benchmark::RegisterBenchmark("CollectionStartupToIdleWindow/100000", BM_StartupToIdleWindow)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 3);
  benchmark::RegisterBenchmark("CollectionFirstSortToScreen/100000", BM_FirstSortToScreen)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(brief ? 1 : 5);
  // Before the benchmarks that keep one editor running.
  benchmark::RegisterBenchmark("CollectionFindWithoutMatch/100000", BM_FindWithoutMatch)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 10);
  auto* sort = benchmark::RegisterBenchmark("CollectionSortToScreen/100000", BM_SortToScreen)
                   ->Unit(benchmark::kMillisecond)
                   ->UseManualTime()
                   ->Iterations(brief ? 1 : 9);
  if (brief) {
    for (int item : {0, 1, 8}) sort->Arg(item);  // ID, Artist, BPM
  } else {
    sort->DenseRange(0, 8);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
