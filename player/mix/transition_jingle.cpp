// Laying a jingle over the current song's break end.
#include "player/mix/transition_jingle.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <string>
#include <utility>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/record_text.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/position_syncs.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"

namespace {

// Flags of a jingle stream: the decks' flags (unicode path, decoding only,
// exact length and seeking, 32-bit float samples).
constexpr DWORD kJingleStreamFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;

// This file's part of the player's state record (player_state.h).
PreparedJingle& g_prepared = Player.jingle.prepared;
std::atomic<uint64_t>& g_late_preparations = Player.jingle.latePreparations;
std::mutex& g_reader_mutex = Player.jingle.readerLock;
JingleRowReader& g_reader = Player.jingle.reader;

// ReadJingleRow: the jingle's row from the jingles database (its own
// connection); two empty texts when the database, the query or the row
// fails. The id reaches the SQL only quoted.
JingleRow ReadJingleRow(const std::string& jingleId) {
  assert(!OnMixingThread());
  JingleRow row;
  os::SqliteDb db;
  db.GiveUpWaitingWhen(&ClosingFlag);  // the closing waits for this thread
  if (!db.Open(JinglesDatabasePath(), os::DbOpenMode::kQueryOnly)) return row;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT filename, continue FROM jingles WHERE id='" + SqlQuote(jingleId, false) + "' LIMIT 1")) {
    return row;
  }
  if (st.Step() == os::StepResult::kRow) {
    row.filename = st.ColumnText(0);
    row.continueText = st.ColumnText(1);
  }
  return row;
}

// LookUpJingle: the row through the test's reader when one is set.
JingleRow LookUpJingle(const std::string& jingleId) {
  JingleRowReader reader;
  {
    std::lock_guard<std::mutex> lock(g_reader_mutex);
    reader = g_reader;
  }
  return reader ? reader(jingleId) : ReadJingleRow(jingleId);
}

// OpenJingle: the disk and database work of one jingle, without EngineMutex.
PreparedJingle OpenJingle(const std::string& jingleId) {
  PreparedJingle p;
  p.id = jingleId;
  const JingleRow row = LookUpJingle(jingleId);
  if (row.filename.empty()) return p;
  p.found = true;
  const std::string path = PathConfig.JinglesPath + ToBackslashes(row.filename);
  assert(!OnMixingThread());
  p.stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kJingleStreamFlags);
  p.bytes = row.continueText.empty() ? BASS_ChannelGetLength(p.stream, BASS_POS_BYTE)
                                     : SongBytes(p.stream, ParseTime(row.continueText));
  return p;
}

// TakePrepared: empties the slot and returns what it held. EngineMutex held.
PreparedJingle TakePrepared() {
  assert(EngineLockHeld());
  return std::exchange(g_prepared, PreparedJingle{});
}

// KeepPrepared: `fresh` becomes the prepared jingle; the one it replaces is
// freed. Also inside a decoding mixer's callbacks, EngineMutex held.
void KeepPrepared(PreparedJingle fresh) {
  PreparedJingle old;
  {
    auto lock = LockEngine();
    old = std::exchange(g_prepared, std::move(fresh));
  }
  if (old.stream != 0) (void)BASS_StreamFree(old.stream);  // never plugged, so it frees
}

}  // namespace

bool NamesJingle(std::string_view jingleId) { return !TrimBlanksView(jingleId).empty(); }

std::string JinglesDatabasePath() { return AppFolder() + ToBackslashes("data/jingles.sqlite"); }

void SetJingleRowReader(JingleRowReader reader) {
  std::lock_guard<std::mutex> lock(g_reader_mutex);
  g_reader = std::move(reader);
}

void PrepareJingle(const std::string& jingleId) {
  assert(!OnMixingThread());
  {
    auto lock = LockEngine();
    if (!g_prepared.id.empty() && g_prepared.id == jingleId && g_prepared.stream != 0) return;
  }
  KeepPrepared(OpenJingle(jingleId));
}

void PrepareRowJingle() {
  if (JinglesOnFlag == 0) return;
  std::string jingleId;
  {
    auto lock = LockEngine();
    jingleId = PlaylistCell(PlaylistPos, kColJingle);
  }
  // A row without a jingle holds a blank: looking it up would open the
  // jingles database, and may wait on its lock, to find nothing. A jingle
  // made ready before is freed all the same.
  if (NamesJingle(jingleId)) {
    PrepareJingle(jingleId);
  } else {
    KeepPrepared(PreparedJingle{});
  }
}

void DropPreparedJingle() {
  assert(!EngineLockHeld());
  KeepPrepared(PreparedJingle{});
}

uint32_t PreparedJingleStream(const std::string& jingleId) {
  auto lock = LockEngine();
  return !g_prepared.id.empty() && g_prepared.id == jingleId ? g_prepared.stream : 0;
}

uint64_t LateJinglePreparations() { return g_late_preparations.load(); }

void PlaceJingle(const std::string& jingleId) {
  auto lock = LockEngine();
  PreparedJingle p = TakePrepared();
  if (p.id.empty() || p.id != jingleId) {
    // A stale one (another song's id) never plays; unplugged, it is freed at once.
    if (p.stream != 0) (void)BASS_StreamFree(p.stream);  // never plugged, so it frees
    if (!IsDecodingMixer(MixerHandle)) {
      // Not ready in time: this transition goes without it.
      g_late_preparations.fetch_add(1);
      return;
    }
    p = OpenJingle(jingleId);
  }
  if (!p.found) return;
  const HSTREAM jingle = p.stream;
  JingleStream = jingle;
  PluggedJingle = 0;
  const SongRecord& current = CurrentDeckRecord();
  const QWORD breakEnd = SongBytes(current.channel, current.breakend);
  if (jingle == 0) return;  // its start callback then plugs nothing
  if (p.bytes == QWORD(-1) || p.bytes > breakEnd) {
    // Its start would lie before the file start, where no position (and no
    // loop) ever reaches: the stream would never be plugged, so it is freed.
    (void)BASS_StreamFree(jingle);  // never plugged, so it frees
    return;
  }
  SyncSlots[kSlotJingleStart] =
      BASS_Mixer_ChannelSetSync(current.channel, kPositionSyncType, breakEnd - p.bytes, OnJingleStartSync, nullptr);
}
