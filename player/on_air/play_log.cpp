// Play logs and their track lists.
#include "player/on_air/play_log.h"

#include <cassert>
#include <mutex>
#include <thread>

#include "common/app_folder.h"
#include "common/number_text.h"
#include "platform/os/date_format.h"
#include "platform/os/files.h"
#include "player/on_air/play_log_state.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/upper_case.h"

PlayLogWriter::~PlayLogWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PlayLogWriter::Push(PlayLogOp op) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(op));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
}

void PlayLogWriter::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PlayLogWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping with nothing left
    PlayLogOp op = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    // Failures are not reported: a lost line must not stop the mix.
    switch (op.kind) {
      case PlayLogOp::Kind::kFolder:
        if (!os::IsFolder(op.path)) os::CreateFolder(op.path);
        break;
      case PlayLogOp::Kind::kEmptyFile:
        os::WriteFileAtomic(op.path, "");
        break;
      case PlayLogOp::Kind::kAppend:
        os::AppendToFile(op.path, op.data);
        break;
    }
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

namespace {

// This file's part of the player's state record (player_state.h) under the
// names its routines use.
PlayLogWriter& Writer() { return Player.playLog.writer; }
std::mutex& g_logMutex = Player.playLog.lock;
std::string& LogDate = Player.playLog.date;
std::string& LogTime = Player.playLog.time;
PlayLogClock& g_clock = Player.playLog.clock;
std::string& g_folder = Player.playLog.folder;

// ReplaceChar: `text` with every `from` turned into `to`.
std::string ReplaceChar(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// OneLine: `text` with each line break (CR LF, CR or LF) turned into a blank,
// so that a name holding one cannot write a false line into a log.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.push_back(' ');
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// TrackText: a name as the track list writes it: "-" as a blank, lower case.
std::string TrackText(const std::string& name) { return LowerCaseText(ReplaceChar(OneLine(name), '-', ' ')); }

}  // namespace

void SetPlayLogClock(PlayLogClock clock) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_clock = std::move(clock);
}

void SetPlayLogFolder(std::string folder) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_folder = std::move(folder);
}

void ResetPlayLogs() {
  FlushPlayLogs();
  std::lock_guard<std::mutex> lock(g_logMutex);
  LogDate.clear();
  LogTime.clear();
}

void FlushPlayLogs() { Writer().Flush(); }

std::string PlayLogStartText(std::string_view startTime) {
  std::string text;
  for (size_t i = 0; i < startTime.size();) {
    if (startTime.substr(i, 3) == "00:") {
      i += 3;
    } else {
      text += startTime[i++];
    }
  }
  if (!text.empty() && text.front() == '0') text.erase(0, 1);
  if (text == "00") text = "00:00";
  return text;
}

std::string PlayLogPadded(std::string_view text) {
  if (text.size() >= 6) return std::string(text.substr(0, 6));
  return std::string(6 - text.size(), '0') + std::string(text);
}

std::string PlayLogRenderPrefix(std::string_view renderFile) {
  const size_t slash = renderFile.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? renderFile : renderFile.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name) + "_";
}

// LogPlayedSong: writes the song of `deck` into the current pair, starting a
// new pair when `newLog` is 1 or the local date has changed since the pair
// began. Nothing at all with "Save playlist" off or in a test mix. While a
// render runs, the pair is named after its MP3 file. Any player thread; the
// files are written by the log's own thread.
void LogPlayedSong(int deck, uint8_t newLog) {
  assert(deck == 0 || deck == 1);
  // RenderFileName is set before RenderFlag and emptied only after the render
  // thread has ended, so reading it under a set flag is safe on any thread.
  const std::string prefix = RenderFlag != 0 ? PlayLogRenderPrefix(RenderFileName) : std::string();
  if (MixSettings.SavePlaylist == 0 || PlayerParamCount() > 0) return;

  SongRecord song;
  std::string startTime;
  {
    auto lock = LockEngine();
    song = DeckRecord(deck);
    const std::string id = std::to_string(song.id);
    size_t row = 0;
    for (size_t r = 0; r < PlaylistTable.rows.size(); ++r) {
      if (PlaylistTable.rows[r][kColId] == id) {
        row = r;
        break;
      }
    }
    if (row < PlaylistTable.rows.size()) startTime = PlaylistTable.rows[row][kColStartTime];
  }

  const std::string logLineTail = "    ID " + PlayLogPadded(std::to_string(song.id)) + "    " +
                                  PlayLogPadded(FormatFixed(song.bpm, 2)) + " BPM    " + OneLine(song.artist) +
                                  " - " + OneLine(song.title) + "\r\n";
  const std::string trackLine =
      TrackText(song.artist) + " - " + TrackText(song.title) + "\t" + PlayLogStartText(startTime) + "\r\n";

  std::lock_guard<std::mutex> lock(g_logMutex);
  // One reading of the clock gives both the date and the time of the line,
  // so a line written across midnight cannot mix the two days.
  const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
  const std::string nowTime = os::FormatLocalDate("%hh:%ii:%ss", now);
  const std::string nowDate = os::FormatLocalDate("%yyyy-%mm-%dd", now);
  const std::string base = (g_folder.empty() ? AppFolder() : g_folder) + "playlists";
  PlayLogWriter& writer = Writer();
  writer.Push({PlayLogOp::Kind::kFolder, base, {}});
  const bool newPair = nowDate != LogDate || newLog == 1;
  if (newPair) {
    LogDate = nowDate;
    LogTime = ReplaceChar(nowTime, ':', '-');
  }
  const std::string stem = ToBackslashes(base + "/" + LogDate + "/" + prefix + LogTime);
  if (newPair) {
    writer.Push({PlayLogOp::Kind::kFolder, ToBackslashes(base + "/" + LogDate), {}});
    writer.Push({PlayLogOp::Kind::kEmptyFile, stem + ".txt", {}});
    writer.Push({PlayLogOp::Kind::kEmptyFile, stem + "_mixcloud.txt", {}});
  }
  writer.Push({PlayLogOp::Kind::kAppend, stem + ".txt", nowTime + logLineTail});
  writer.Push({PlayLogOp::Kind::kAppend, stem + "_mixcloud.txt", trackLine});
}
