// Play logs: with "Save playlist" on, every song that starts gets one line in
// the day's play log and one in its track list, a pair of text files under
// "playlists\<date>\" in the program folder.
//
// Threads: LogPlayedSong runs on the GUI thread, the mixing thread (mix point)
// and the render thread. It only composes the lines under its own lock (taken
// after EngineMutex, never before); one writer thread of its own creates the
// folders and files and appends the lines in the order they were composed, so
// no mixing callback waits for the disk.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "player/on_air/play_log_state.h"

// LogPlayedSong: the song of deck `deck` into the current pair of files;
// `newLog` 1 begins a new pair. Any player thread; never waits for the disk.
void LogPlayedSong(int deck, uint8_t newLog);

// SetPlayLogClock: the clock of later lines; an empty function restores the
// system clock. Tests only; not to be changed while a mix plays.
void SetPlayLogClock(PlayLogClock clock);

// SetPlayLogFolder: the program folder under which "playlists" lies, in the
// system form ending with '\'; "" restores AppFolder(). Tests only.
void SetPlayLogFolder(std::string folder);

// ResetPlayLogs: forgets the current pair, as at start-up, so the next line
// starts a new one. Waits for the writer first.
void ResetPlayLogs();

// FlushPlayLogs: returns once every line composed so far is written (or lost).
void FlushPlayLogs();

// PlayLogStartText: the start text a track list line ends with, made from a
// playlist row's start time ("000:03:25" gives "03:25", "001:00:05" gives
// "01:05"): every "00:" removed, then one leading "0", and "00" read as "00:00".
std::string PlayLogStartText(std::string_view startTime);

// PlayLogPadded: `text` padded on the left with '0' to six characters; a
// longer text keeps its first six ("42" gives "000042", "1234567" "123456").
std::string PlayLogPadded(std::string_view text);

// PlayLogRenderPrefix: the file-name prefix of a render's pair: the file part
// of `renderFile` without its extension, followed by "_"
// ("\x\mixes\mix_1.mp3" gives "mix_1_").
std::string PlayLogRenderPrefix(std::string_view renderFile);
