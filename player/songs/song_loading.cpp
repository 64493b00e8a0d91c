// Deck loading and beat grids.
#include "player/songs/song_loading.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/music_columns.h"
#include "common/number_text.h"
#include "common/text_replace.h"
#include "common/time_text.h"
#include "platform/os/files.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_check.h"
#include "player/songs/song_database.h"
#include "player/songs/upper_case.h"

namespace {

// Flags of the decks' decoding streams: unicode path, decoding only, exact
// length and seeking, 32-bit float samples.
constexpr uint32_t kDeckStreamFlags = 0x80220100;

// Casts the column's integer to its low 8 bits, so 256 reads as 0 and -1 as 255; a column the row
// lacks reads 0.
uint8_t Flag(const SongRow& row, int col) { return static_cast<uint8_t>(row.Integer(col)); }

// Fields of a text separated by "\n", counted from 1.
std::vector<std::string_view> SplitFields(std::string_view s) {
  // Always at least one field: an empty text gives one empty field and a trailing "\n" gives a
  // trailing empty one ("1\n2\n" gives "1", "2", ""). The views point into `s`, which must outlive
  // them.
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(start));
      break;
    }
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Frees `channel` unless it is a source of a mixer (then the mixer owns it and
// frees it when the source is removed). A stale handle is ignored by the engine.
void FreeStreamUnlessMixing(uint32_t channel) {
  if (channel == 0) return;
  // The mixer reports -1 for a channel that is not one of its sources; only such a channel is
  // freed here.
  if (BASS_Mixer_ChannelGetPosition(channel, BASS_POS_BYTE) == static_cast<QWORD>(-1)) {
    (void)BASS_StreamFree(channel);  // a stale handle is ignored, as said above
  }
}

}  // namespace

std::string SongNameFromFileName(std::string_view fileName) {
  // Both separators are searched, so "a/b\c.mp3" leaves "c.mp3" and then "c".
  size_t slash = fileName.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = name.rfind('.');
  // "song.mp3" gives "song"; "Vol. 2" stays whole because a blank follows the dot; "name." stays
  // whole because the dot is last.
  if (dot != std::string_view::npos && dot + 1 < name.size() && name.find(' ', dot) == std::string_view::npos) {
    name = name.substr(0, dot);
  }
  return std::string(name);
}

std::string BuildBeatGridFor(std::string_view beatList, double begin, double end, const SongRecord& record,
                             uint8_t isIntro) {
  // Without a loop the section is cut into 32 equal steps: begin 10, end 26 gives 0.5 s.
  double interval = (end - begin) / 32;
  const std::string& loopStart = isIntro ? record.introloopstart : record.breakloopstart;
  const std::string& loopEnd = isIntro ? record.introloopend : record.breakloopend;
  const int32_t repeat = isIntro ? record.introlooprepeat : record.breaklooprepeat;
  if (!loopStart.empty()) {
    // The loop's length times its repeats is added to the span: a 16 s section with a 4 s loop
    // repeated 2 times gives (16 + 8) / 32 = 0.75 s.
    interval = ((end - begin) + repeat * (ParseTime(loopEnd) - ParseTime(loopStart))) / 32;
  }

  std::string list(beatList);
  // Real CRs and the stored two-character escapes "\r" and "\n" all become line feeds, so every
  // separator is one LF.
  for (char& c : list) {
    if (c == '\r') c = '\n';
  }
  ReplaceAll(list, "\\r", "\n");
  ReplaceAll(list, "\\n", "\n");

  if (!list.empty()) {
    std::vector<std::string_view> fields = SplitFields(list);
    // SplitFields always returns a field, so fields[0] exists. A first beat after `begin` shifts
    // every listed beat one entry later: begin 10 and list "10.5\n11" start the grid 10, 10.5, 11.
    if (begin < ParseTime(fields[0])) list = FormatTime(begin) + "\n" + list;
  }

  std::vector<std::string_view> fields;
  // Split again because the list may have gained `begin` in front.
  if (!list.empty()) fields = SplitFields(list);
  std::string grid;
  grid.reserve(32 * 12);
  // Fields beyond the 32nd are ignored.
  for (int k = 1; k <= 32; ++k) {
    std::string_view field = static_cast<size_t>(k) <= fields.size() ? fields[static_cast<size_t>(k - 1)] : "";
    // Empty or missing fields are interpolated: with three listed beats, begin 10 and interval
    // 0.5, entry 4 is 11.5.
    double entry = field.empty() ? begin + interval * (k - 1) : ParseTime(field);
    grid += FormatNumber(entry);
    grid += '\n';
  }
  return grid;
}

std::string BuildBeatGrid(std::string_view beatList, double begin, double end, int deck, uint8_t isIntro) {
  SongRecord loops;
  {
    // Only the six loop fields are copied under the lock, so the grid is built outside it; a deck
    // out of range leaves them empty and the interval plain.
    auto lock = LockEngine();
    if (deck >= 0 && deck < kDeckCount) {
      const SongRecord& d = DeckRecord(deck);
      loops.introloopstart = d.introloopstart;
      loops.introloopend = d.introloopend;
      loops.introlooprepeat = d.introlooprepeat;
      loops.breakloopstart = d.breakloopstart;
      loops.breakloopend = d.breakloopend;
      loops.breaklooprepeat = d.breaklooprepeat;
    }
  }
  return BuildBeatGridFor(beatList, begin, end, loops, isIntro);
}

namespace {

// LoadFromRow: LoadSong with the song's row already read; `deck` is 0 or 1.
SongLoad LoadFromRow(int deck, const SongRow& row, uint8_t adding, uint8_t openStream) {
  SongLoad result;

  SongRecord rec;
  {
    auto lock = LockEngine();
    // The deck's current record is the base, so fields the row does not set, such as `channel` and
    // the grids, start from the deck's values.
    rec = DeckRecord(deck);
  }
  rec.id = row.Integer(kMusicId);
  result.id = rec.id;
  const std::string fileName = row.Text(kMusicFileName);
  // An empty name also covers a failed query and no row; only a found row is reported as a skipped
  // song.
  if (fileName.empty()) {
    {
      auto lock = LockEngine();
      DeckRecord(deck).id = rec.id;
      DeckRecord(deck).path.clear();
    }
    result.queryFailed = row.failed;
    if (row.found) {
      // A row without a file name (empty or NULL) is a song that cannot
      // play, not the end of the collection: the selection passes over it.
      result.outcome = LoadOutcome::kSkipped;
      // The reason is the one FileProblem gives for an empty path.
      result.reason = FileProblem("");
      ReportSkippedSong(rec.id, result.reason);
    }
    return result;
  }

  // The marker texts are kept because an unset marker parses to 0, which MarkerProblem could not
  // tell from a real time of 0.
  StoredSectionTexts stored;
  rec.path = ToBackslashes(PathConfig.MusicPath + fileName);
  rec.bpm = row.Number(kMusicBpm);
  rec.artist = UpperCaseText(CutSongText(row.Text(kMusicArtist)));
  rec.title = UpperCaseText(CutSongText(row.Text(kMusicTitle)));
  // With neither artist nor title, the file name stands in as artist.
  if (rec.artist.empty() && rec.title.empty()) rec.artist = CutSongText(SongNameFromFileName(fileName));
  rec.introprefix = ParseTime(row.Text(kMusicIntroPrefix));
  rec.introfade = Flag(row, kMusicIntroFade);
  stored.introstart = row.Text(kMusicIntroStart);
  stored.introend = row.Text(kMusicIntroEnd);
  rec.introstart = ParseTime(stored.introstart);
  rec.introend = ParseTime(stored.introend);
  rec.introbass = Flag(row, kMusicIntroBass);
  rec.intromelody = Flag(row, kMusicIntroMelody);
  rec.introvocal = Flag(row, kMusicIntroVocal);
  rec.introbeats = Flag(row, kMusicIntroBeats);
  rec.breakfade = Flag(row, kMusicBreakFade);
  stored.breakstart = row.Text(kMusicBreakStart);
  stored.breakend = row.Text(kMusicBreakEnd);
  rec.breakstart = ParseTime(stored.breakstart);
  rec.breakend = ParseTime(stored.breakend);
  rec.breakbass = Flag(row, kMusicBreakBass);
  rec.breakmelody = Flag(row, kMusicBreakMelody);
  rec.breakvocal = Flag(row, kMusicBreakVocal);
  rec.breakbeats = Flag(row, kMusicBreakBeats);
  const std::string sleeve = CutSongText(row.Text(kMusicSleeve));
  rec.sleevepath = sleeve.empty() ? std::string() : ToBackslashes(PathConfig.SleevesPath + sleeve);
  rec.genre = UpperCaseText(CutSongText(row.Text(kMusicGenre)));
  rec.year = row.Integer(kMusicYear);
  rec.label = UpperCaseText(CutSongText(row.Text(kMusicLabel)));
  rec.catno = UpperCaseText(CutSongText(row.Text(kMusicCatNo)));
  rec.country = UpperCaseText(CutSongText(row.Text(kMusicCountry)));
  rec.breakmute = ParseTime(row.Text(kMusicBreakMute));
  rec.breakcontinue = ParseTime(row.Text(kMusicBreakContinue));
  rec.introloopstart = CutSongText(row.Text(kMusicIntroLoopStart));
  rec.introloopend = CutSongText(row.Text(kMusicIntroLoopEnd));
  rec.breakloopstart = CutSongText(row.Text(kMusicBreakLoopStart));
  rec.breakloopend = CutSongText(row.Text(kMusicBreakLoopEnd));
  // Repeats saturate into int32 first; ClampSongValues then narrows them to 0-31.
  rec.introlooprepeat = SaturateToInt32(row.Integer(kMusicIntroLoopRepeat));
  rec.breaklooprepeat = SaturateToInt32(row.Integer(kMusicBreakLoopRepeat));
  // A loop without a begin gets 0 repeats.
  if (rec.introloopstart.empty()) rec.introlooprepeat = 0;
  if (rec.breakloopstart.empty()) rec.breaklooprepeat = 0;
  stored.introbeatlist = row.Text(kMusicIntroBeatList);
  stored.breakbeatlist = row.Text(kMusicBreakBeatList);
  rec.skipstart = CutSongText(row.Text(kMusicSkipStart));
  rec.skipend = CutSongText(row.Text(kMusicSkipEnd));
  // Clamping comes before the checks and the grid arithmetic, which would otherwise use
  // out-of-range values.
  ClampSongValues(rec);

  std::string problem = FileProblem(rec.path);
  // The first problem found wins: file, then markers, then the stream's length.
  if (problem.empty()) problem = MarkerProblem(rec, stored);
  // Adding mode never builds grids or opens a stream, even for a playable song.
  const bool loading = problem.empty() && adding == 0;
  uint32_t newChannel = 0;
  if (loading) {
    rec.introbeatgrid = BuildBeatGridFor(stored.introbeatlist, rec.introstart, rec.introend, rec, 1);
    rec.breakbeatgrid = BuildBeatGridFor(stored.breakbeatlist, rec.breakstart, rec.breakend, rec, 0);
    if (openStream == 1) {
      assert(!OnMixingThread());
      newChannel = BASS_StreamCreateFile(FALSE, rec.path.c_str(), 0, 0, kDeckStreamFlags);
      const QWORD bytes = newChannel == 0 ? static_cast<QWORD>(-1) : BASS_ChannelGetLength(newChannel, BASS_POS_BYTE);
      // -1 stands for a stream that did not open or whose length is unknown; LengthProblem reads a
      // negative length as not opened.
      const double seconds = bytes == static_cast<QWORD>(-1) ? -1.0 : BASS_ChannelBytes2Seconds(newChannel, bytes);
      problem = LengthProblem(rec, seconds);
      if (problem.empty()) {
        ClampToFile(rec, seconds);
      } else if (newChannel != 0) {
        (void)BASS_StreamFree(newChannel);  // just opened here, so it frees
        newChannel = 0;
      }
    }
  }
  if (!problem.empty()) {
    // Nothing of a song that cannot play enters the deck: a loading deck
    // reads as empty, so no transition is armed towards it; one that was to
    // get a stream holds none (its earlier one is freed unless it plays).
    uint32_t oldChannel = 0;
    {
      auto lock = LockEngine();
      DeckRecord(deck).id = rec.id;
      if (adding == 0) DeckRecord(deck).path.clear();
      // Only a loading deck that was to get a stream gives up its channel: it is set to 0 under
      // the lock and freed outside it.
      if (adding == 0 && openStream == 1) oldChannel = std::exchange(DeckRecord(deck).channel, 0);
    }
    FreeStreamUnlessMixing(oldChannel);
    ReportSkippedSong(rec.id, problem);
    result.outcome = LoadOutcome::kSkipped;
    result.reason = problem;
    return result;
  }

  // The row goes in before the deck is stored so that it is built from this
  // load's values even if another thread reloads the deck meanwhile.
  bool appended = true;
  // If the append fails the deck is still updated, but the outcome stays kNoSong.
  if (adding == 1) appended = AppendSongRow(rec);

  uint32_t oldChannel = 0;
  {
    auto lock = LockEngine();
    SongRecord& target = DeckRecord(deck);
    oldChannel = target.channel;
    std::string keptIntroGrid = std::move(target.introbeatgrid);
    std::string keptBreakGrid = std::move(target.breakbeatgrid);
    // Without a new stream the deck keeps the channel it holds now, not the one copied at the
    // start, which another thread may have replaced.
    rec.channel = (loading && openStream == 1) ? newChannel : oldChannel;
    target = std::move(rec);
    // In adding mode the grids that are in the deck now are put back, since the ones copied at the
    // start may be stale.
    if (!loading) {
      target.introbeatgrid = std::move(keptIntroGrid);
      target.breakbeatgrid = std::move(keptBreakGrid);
    }
  }
  // The old stream is freed only after the new one is stored in the deck; a 0 handle is passed
  // over.
  if (loading && openStream == 1 && oldChannel != newChannel) FreeStreamUnlessMixing(oldChannel);
  if (appended) result.outcome = LoadOutcome::kLoaded;
  return result;
}

}  // namespace

SongLoad LoadSong(int deck, std::string_view query, uint8_t adding, uint8_t openStream) {
  // A deck outside 0 to kDeckCount - 1 gives the default SongLoad without running a query.
  if (deck < 0 || deck >= kDeckCount) return {};
  return LoadFromRow(deck, QueryFirstSongRow(query), adding, openStream);
}

SongLoad LoadSongById(int deck, int64_t id, uint8_t adding, uint8_t openStream) {
  if (deck < 0 || deck >= kDeckCount) return {};
  return LoadFromRow(deck, QuerySongRowById(id), adding, openStream);
}

bool LoadSongRecord(int deck, std::string_view query, uint8_t adding, uint8_t openStream) {
  // kNoSong and kSkipped both give false.
  return LoadSong(deck, query, adding, openStream).outcome == LoadOutcome::kLoaded;
}

bool LoadSongRecordById(int deck, int64_t id, uint8_t adding, uint8_t openStream) {
  return LoadSongById(deck, id, adding, openStream).outcome == LoadOutcome::kLoaded;
}
