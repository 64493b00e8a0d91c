// The columns of the `music` table of data/database.sqlite, in their stored
// order: a column's enumerator is its position in "SELECT * FROM music", by
// which the player and the collection editor read a song's row, and
// kMusicColumnNames holds its name. Every layout of the table ends with these
// 38 columns in this order (the collection editor migrates older ones).
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

enum MusicColumn : int {
  kMusicId, kMusicArtist, kMusicTitle, kMusicBpm, kMusicIntroPrefix, kMusicIntroFade, kMusicIntroStart,
  kMusicIntroEnd, kMusicIntroBeatList, kMusicIntroBass, kMusicIntroVocal, kMusicIntroMelody, kMusicIntroBeats,
  kMusicBreakFade, kMusicBreakStart, kMusicBreakEnd, kMusicBreakBeatList, kMusicBreakBass, kMusicBreakVocal,
  kMusicBreakMelody, kMusicBreakBeats, kMusicGenre, kMusicFileName, kMusicSleeve, kMusicYear, kMusicLabel,
  kMusicCatNo, kMusicCountry, kMusicBreakMute, kMusicBreakContinue, kMusicIntroLoopStart, kMusicIntroLoopEnd,
  kMusicBreakLoopStart, kMusicBreakLoopEnd, kMusicIntroLoopRepeat, kMusicBreakLoopRepeat, kMusicSkipStart,
  kMusicSkipEnd,
};

inline constexpr int kMusicColumnCount = kMusicSkipEnd + 1;

inline constexpr std::array<std::string_view, kMusicColumnCount> kMusicColumnNames = {
    "id",            "artist",         "title",          "bpm",          "introprefix",     "introfade",
    "introstart",    "introend",       "introbeatlist",  "introbass",    "introvocal",      "intromelody",
    "introbeats",    "breakfade",      "breakstart",     "breakend",     "breakbeatlist",   "breakbass",
    "breakvocal",    "breakmelody",    "breakbeats",     "genre",        "filename",        "sleeve",
    "year",          "label",          "catno",          "country",      "breakmute",       "breakcontinue",
    "introloopstart", "introloopend",  "breakloopstart", "breakloopend", "introlooprepeat", "breaklooprepeat",
    "skipstart",     "skipend"};

// The columns a saved song writes, every one but the id, in the order the
// save statements name them and bind their values (the collection editor's
// INSERT and UPDATE, and the demo collection's rows, which are written as
// the editor would save them).
inline constexpr std::array<MusicColumn, kMusicColumnCount - 1> kMusicSavedColumns = {
    kMusicArtist,         kMusicTitle,          kMusicBpm,          kMusicIntroPrefix,    kMusicIntroFade,
    kMusicIntroStart,     kMusicIntroEnd,       kMusicIntroBeatList, kMusicIntroBeats,    kMusicIntroBass,
    kMusicIntroVocal,     kMusicIntroMelody,    kMusicBreakFade,    kMusicBreakStart,     kMusicBreakEnd,
    kMusicBreakBeatList,  kMusicBreakBeats,     kMusicBreakBass,    kMusicBreakVocal,     kMusicBreakMelody,
    kMusicGenre,          kMusicFileName,       kMusicSleeve,       kMusicYear,           kMusicLabel,
    kMusicCatNo,          kMusicCountry,        kMusicBreakMute,    kMusicBreakContinue,  kMusicIntroLoopStart,
    kMusicIntroLoopEnd,   kMusicBreakLoopStart, kMusicBreakLoopEnd, kMusicIntroLoopRepeat, kMusicBreakLoopRepeat,
    kMusicSkipStart,      kMusicSkipEnd};

// MusicStatementName: the column's name as the save statements write it:
// they have always put `year` between back-quotes.
constexpr std::string_view MusicStatementName(MusicColumn column) {
  return column == kMusicYear ? "`year`" : kMusicColumnNames[column];
}

// MusicSavedColumnList: the names of kMusicSavedColumns as the save
// statements list them, separated by ", ".
std::string MusicSavedColumnList();

// NamesColumnsInOrder: whether `sql` names each of `columns` as a whole word,
// each after the one before. Statement texts that are written out whole (the
// creating statement, the record list's query) are checked against the name
// list with it when they are compiled.
constexpr bool NamesColumnsInOrder(std::string_view sql, std::span<const MusicColumn> columns) {
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  std::size_t from = 0;
  for (MusicColumn column : columns) {
    const std::string_view name = kMusicColumnNames[column];
    for (;;) {
      const std::size_t at = sql.find(name, from);
      if (at == std::string_view::npos) return false;
      from = at + name.size();
      const bool starts = at == 0 || !word(sql[at - 1]);
      const bool ends = from == sql.size() || !word(sql[from]);
      if (starts && ends) break;
    }
  }
  return true;
}
