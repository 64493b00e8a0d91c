/*
 * Builds the texts the status tick publishes from a SongRecord. InfoText's result is passed into
 * CastTitle, and the cast title into SongUpdateAddress. NowPlayingXml runs every value through
 * XmlText, and WriteNowPlaying stamps that XML with the current local date and time and writes it.
 * Everything here is a pure function of its arguments except WriteNowPlaying, which reads the
 * clock and writes the file.
 */
#include "player/on_air/status_text.h"

#include <cmath>

#include "common/number_text.h"
#include "common/utf8_text.h"
#include "platform/os/date_format.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/url_encode.h"

namespace {

constexpr std::string_view kCopyright = "\xC2\xA9";

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// XmlText: `s` fit for XML character data on one line: markup characters
// escaped, control characters (tabs and line breaks included) dropped, and
// bytes that are not UTF-8 and noncharacters, which no XML reader accepts,
// replaced by U+FFFD.
std::string XmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // The UTF-8 is repaired before filtering. Every byte of a multibyte sequence is 0x80 or above,
  // so the checks below drop only single-byte control characters and never cut a character apart.
  for (char c : WithValidUtf8(s)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string InfoText(const SongRecord& song) {
  std::string text;
  // A year of 1950 or below, 0 included, counts as no year here and in the XML's year element.
  const bool year = song.year > 1950;
  if (year || !song.label.empty()) text += std::string(kCopyright) + " ";
  if (year) {
    text += std::to_string(song.year);
    if (!song.label.empty()) text += ", ";
  }
  if (!song.label.empty()) {
    text += song.label;
    if (!song.catno.empty()) text += " (" + song.catno + ")";
  } else {
    text += song.catno;
  }
  if (!song.country.empty()) {
    // The separator goes in only after earlier text, so a song with just a country gives "UK".
    if (!text.empty()) text += " / ";
    text += song.country;
  }
  return text;
}

std::string CastTitle(const SongRecord& song, std::string_view infoText) {
  std::string bracket;
  // Every kCopyright sequence is removed wherever it occurs, but the blank after it stays. The
  // bracket therefore starts with a blank, giving "[ 1999, ACME (AC 12) / UK ]".
  for (size_t i = 0; i < infoText.size();) {
    if (infoText.substr(i, kCopyright.size()) == kCopyright) {
      i += kCopyright.size();
    } else {
      bracket.push_back(infoText[i++]);
    }
  }
  std::string title = song.artist + " - " + song.title;
  // IsBlank counts only spaces and tabs. An empty info text, or one holding just the sign and its
  // blank, adds no bracket.
  if (!IsBlank(bracket)) title += " [" + bracket + " ]";
  return title;
}

bool HasCastTitle(const SongRecord& song) { return !IsBlank(song.artist + song.title); }

std::string SongUpdateTitleEncoded(std::string_view title) { return os::UrlEncode(title, "!'()*/?@=$,:;"); }

std::string SongUpdateAddress(std::string_view base, std::string_view castTitle) {
  return std::string(base) + "&mode=updinfo&song=" + SongUpdateTitleEncoded(castTitle);
}

std::string FormatTwoDecimals(double x) {
  std::string number = FormatFixed(x, 2);
  // A non-finite value is returned as formatted, without grouping.
  if (!std::isfinite(x)) return number;
  // The sign is skipped so a comma never follows it. Commas go in from the point leftward, so
  // earlier positions stay valid: "1234567.89" becomes "1234,567.89", then "1,234,567.89".
  const size_t digits = number[0] == '-' ? 1 : 0;
  size_t point = number.find('.');
  if (point == std::string::npos) point = number.size();
  for (size_t i = point; i > digits + 3; i -= 3) number.insert(i - 3, ",");
  return number;
}

std::string PlaysText(double mixBpm, std::string_view pitchText, double rateHz) {
  // The rate is shown in kHz, so 44100 Hz gives "44.10".
  return "(Plays at: " + FormatTwoDecimals(mixBpm) + " BPM | Pitch " + std::string(pitchText) + " | " +
         FormatTwoDecimals(rateHz / 1000.0) + " kHz)";
}

std::string NowPlayingXml(const SongRecord& song, std::string_view date, std::string_view time) {
  const size_t cut = song.path.find_last_of("\\/");
  // The folder keeps its closing separator. A path with no separator gives an empty folder, and
  // the whole path becomes the file name.
  const std::string folder = cut == std::string::npos ? std::string() : song.path.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? song.path : song.path.substr(cut + 1);
  // The web side reads the paths on this machine, so they are written as
  // the machine names them (a folder keeps its closing separator).
  const std::string nativeFolder = os::NativePath(folder);
  // An empty sleeve path stays empty rather than being converted.
  const std::string nativeSleeve = song.sleevepath.empty() ? std::string() : os::NativePath(song.sleevepath);
  auto line = [](std::string_view tag, std::string_view value) {
    return "<" + std::string(tag) + ">" + XmlText(value) + "</" + std::string(tag) + ">\r\n";
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  xml += line("date", date);
  xml += line("time", time);
  xml += line("filepath", nativeFolder);
  xml += line("filename", file);
  xml += line("sleeve", nativeSleeve);
  xml += line("artist", song.artist);
  xml += line("title", song.title);
  xml += line("year", song.year > 1950 ? std::to_string(song.year) : std::string());
  xml += line("label", song.label);
  xml += line("catno", song.catno);
  xml += line("country", song.country);
  xml += line("genre", song.genre);
  return xml;
}

bool WriteNowPlaying(std::string_view folder, const SongRecord& song) {
  const std::time_t now = std::time(nullptr);
  const std::string xml =
      NowPlayingXml(song, os::FormatLocalDate("%yyyy-%dd-%mm", now), os::FormatLocalDate("%hh:%ii:%ss", now));
  // The folder is joined as given, so it must end with a separator.
  return os::WriteFileAtomic(std::string(folder) + "now_playing.xml", xml);
}
