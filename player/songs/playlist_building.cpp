// The playlist builder.
#include "player/songs/playlist_building.h"

#include <cassert>
#include <cmath>
#include <optional>
#include <string>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/time_text.h"
#include "platform/os/random.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"

namespace {

// Flags of the stream that measures the last row's file: unicode path, exact
// length.
constexpr uint32_t kLengthStreamFlags = 0x80020000;

// The length of a section: end - begin, plus the loop's repeats when the
// loop's begin and end are set and it repeats at least once.
double SectionLength(const PlaylistRow& row, int beginCol, int endCol, int loopBeginCol, int loopEndCol,
                     int repeatCol) {
  double length = ParseDecimal(row[static_cast<size_t>(endCol)]) - ParseDecimal(row[static_cast<size_t>(beginCol)]);
  const std::string& loopBegin = row[static_cast<size_t>(loopBeginCol)];
  const std::string& loopEnd = row[static_cast<size_t>(loopEndCol)];
  const int64_t repeat = ParseInteger(row[static_cast<size_t>(repeatCol)]);
  if (!loopBegin.empty() && !loopEnd.empty() && repeat >= 1) {
    length += static_cast<double>(repeat) * (ParseTime(loopEnd) - ParseTime(loopBegin));
  }
  return length;
}

}  // namespace

void BuildPlaylist(int64_t rate, uint8_t fixFirstRow, uint8_t stopOnFail) {
  int64_t budget = kReservedPlaylistRow;
  bool idListMix = false;
  int64_t firstId = 0;
  {
    auto lock = LockEngine();
    idListMix = !MixSettings.MixSequence.empty() || !IdList.empty();
    firstId = PlaylistIds[0];
  }
  if (!idListMix) {
    const int64_t maxSongs = ParseInteger(MixSettings.MaxSongs);
    if (maxSongs > 0) {
      budget = maxSongs - 1;
      if (budget < 1) budget = kReservedPlaylistRow;
    }
  }

  const auto loadRowZero = [&](uint8_t openStream) {
    int deck = 0;
    {
      auto lock = LockEngine();
      deck = CurrentDeck;
    }
    LoadSongRecordById(deck, firstId, 0, openStream);
    auto lock = LockEngine();
    MixBpm = CurrentDeckRecord().bpm;
  };
  loadRowZero(0);
  loadRowZero(1);
  {
    auto lock = LockEngine();
    CurrentRate = rate;
  }

  // The picks read one state of the collection: SQLite's shared lock and the
  // data version are taken once for all of them instead of at every pick.
  // Adding mode opens no file, and the transaction ends before the last
  // row's file is opened, so the editors' writes wait only for the picks.
  std::optional<SongReadTransaction> reading;
  reading.emplace();
  int64_t jingleCounter = 0;
  for (int64_t j = 1; j <= budget; ++j) {
    if (!SelectNextSong(1)) {
      if (stopOnFail == 1) break;
      continue;
    }
    auto lock = LockEngine();
    const int64_t z = PlaylistRowCount - 1;
    if (z < 1) continue;
    const PlaylistRow& prev = PlaylistTable.rows[static_cast<size_t>(z - 1)];
    const PlaylistRow& cur = PlaylistTable.rows[static_cast<size_t>(z)];
    const double previousBreak =
        SectionLength(prev, kColBreakStart, kColBreakEnd, kColBreakLoopBegin, kColBreakLoopEnd, kColBreakLoopRepeat);
    const double newIntro =
        SectionLength(cur, kColIntroStart, kColIntroEnd, kColIntroLoopBegin, kColIntroLoopEnd, kColIntroLoopRepeat);
    CurrentRate = PlaylistRateStep(CurrentRate, newIntro, previousBreak);

    const float b = static_cast<float>(ParseDecimal(cur[kColBpm]));
    if (MixBpm - 1 < static_cast<double>(b) && static_cast<double>(b) < MixBpm + 1) {
      MixBpm = ParseDecimal(cur[kColBpm]);
      CurrentRate = kAudioPlaybackRate;
    }
    const std::string pitch = FormatPitchText(MixBpm, b);

    const SongRecord& added = (idListMix ? IncomingDeckRecord() : CurrentDeckRecord());
    if (JinglesOnFlag.load() != 0 && added.breakvocal == 0 && jingleCounter > MixSettings.JingleInterval &&
        JingleCount > 0) {
      const int64_t pick = os::RandomInt(0, JingleCount - 1);
      SetPlaylistCell(z, kColJingle, std::to_string(JingleIds[static_cast<size_t>(pick)]));
      SetPlaylistCell(z, kColNo, PlaylistCell(z, kColNo) + " #");
      jingleCounter = 0;
    } else {
      jingleCounter += 1;
    }
    SetPlaylistCell(z, kColPitch, pitch);
    SetPlaylistCell(z, kColSamplerate, std::to_string(CurrentRate));
    SetPlaylistCell(z, kColOrigBpm, FormatNumber(static_cast<double>(static_cast<float>(MixBpm))));
  }
  reading.reset();

  // The last song plays to the end of its file instead of to a following mix
  // point, so its Time is its real length after the intro end and skip.
  int64_t rows = 0, lastId = 0;
  {
    auto lock = LockEngine();
    rows = PlaylistRowCount;
    if (rows > 0) lastId = PlaylistIds[static_cast<size_t>(rows - 1)];
  }
  if (rows > 0 && rows < kMaxPlaylistRows) {
    SongRow last = QuerySongRowById(lastId);
    const std::string path = ToBackslashes(PathConfig.MusicPath + last.Text(22));
    const double introEnd = ParseTime(last.Text(7));
    assert(!OnMixingThread());
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kLengthStreamFlags);
    const double length = BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    const double shorten = static_cast<double>(PlaylistCellInt(rows - 1, kColShorten));
    SetPlaylistCell(rows - 1, kColTime, FormatMinSec(length - (introEnd + shorten)));
    (void)BASS_StreamFree(stream);  // refused only for a file that did not open (0)
  }

  if (fixFirstRow == 1) {
    SetPlaylistCell(0, kColSamplerate, std::to_string(kAudioPlaybackRate));
    SetPlaylistCell(0, kColPitch, "+" + FormatFixed(0, 2) + "%");
    SetPlaylistCell(0, kColOrigBpm, PlaylistCell(0, kColBpm));
  }

  loadRowZero(0);
  auto lock = LockEngine();
  CurrentRate = rate;
}
