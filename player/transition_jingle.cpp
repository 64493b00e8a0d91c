// Laying a jingle over the current song's break end.
#include "player/transition_jingle.h"

#include <string>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "platform/os/sqlite_db.h"
#include "player/player_state.h"
#include "player/transition_callbacks.h"
#include "player/transition_engine.h"
#include "player/transition_state.h"

namespace {

// Flags of a jingle stream: the decks' flags (unicode path, decoding only,
// exact length and seeking, 32-bit float samples).
constexpr DWORD kJingleStreamFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;

struct JingleRow {
  std::string filename;
  std::string continueText;
};

// The jingle's row; two empty texts when the database, the query or the row
// fails. The id reaches the SQL only quoted.
JingleRow ReadJingleRow(const std::string& jingleId) {
  JingleRow row;
  os::SqliteDb db;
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

}  // namespace

std::string JinglesDatabasePath() { return AppFolder() + ToBackslashes("data/jingles.sqlite"); }

void PlaceJingle(const std::string& jingleId) {
  const JingleRow row = ReadJingleRow(jingleId);
  if (row.filename.empty()) return;
  const std::string path = PathConfig.JinglesPath + ToBackslashes(row.filename);
  const HSTREAM jingle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kJingleStreamFlags);
  JingleStream = jingle;
  PluggedJingle = 0;
  const QWORD jingleBytes = row.continueText.empty() ? BASS_ChannelGetLength(jingle, BASS_POS_BYTE)
                                                     : SongBytes(jingle, ParseTime(row.continueText));
  const SongRecord& current = Decks[static_cast<size_t>(CurrentDeck)];
  const QWORD breakEnd = SongBytes(current.channel, current.breakend);
  if (jingle == 0) return;  // its start callback then plugs nothing
  if (jingleBytes == QWORD(-1) || jingleBytes > breakEnd) {
    // Its start would lie before the file start, where no position (and no
    // loop) ever reaches: the stream would never be plugged, so it is freed.
    BASS_StreamFree(jingle);
    return;
  }
  SyncSlots[kSlotJingleStart] =
      BASS_Mixer_ChannelSetSync(current.channel, kPositionSyncType, breakEnd - jingleBytes, OnJingleStartSync, nullptr);
}
