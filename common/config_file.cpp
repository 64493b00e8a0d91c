/*
 * Sets start-up path defaults, then either writes the first-run template or feeds each non-comment
 * line of the configuration file through a table of keys and member pointers into
 * ParseConfigPathValue, overwriting the matched PathConfig field; fields that no line names keep
 * their ResetPathConfig values.
 */
#include "common/config_file.h"

#include <array>
#include <cassert>

#include "common/app_folder.h"
#include "common/gui_thread.h"
#include "common/record_text.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/text_lines.h"

namespace {

// The file a first run writes; every line is followed by CR LF.
std::string ConfigTemplate() {
  // The size must match the initializers: a missing string would become an empty one and be
  // written as a bare CR LF.
  const std::array<std::string, 27> lines = {
      "#   This is the configuration file for",
      "#   'Orvello Player', 'Orvello Collection'",
      "#   and 'Orvello Jingles'",
      " ",
      "#   Documentation: " + std::string(kDocumentationUrl),
      "#   Support: " + std::string(kSupportAddress),
      " ",
      "#   Lines with # are ignored.",
      " ",
      " ",
      "#   MusicPath: [path]",
      "#   Required setting. The root path of your music files",
      "MusicPath: " + ToBackslashes("/"),
      " ",
      "#   JinglesPath: [path]",
      "#   The root path of your jingle files",
      "JinglesPath: " + ToBackslashes("/"),
      " ",
      "#   SleevesPath: [path]",
      "#   The root path of your sleeve files",
      "SleevesPath: " + ToBackslashes("/"),
      " ",
      "#   WwwPath: [path]",
      "#   The path of your website directory (localhost)",
      "#   In this directory the file now_playing.xml will be saved",
      "#   which you can use to show on your site which song is played",
      "WwwPath: " + ToBackslashes("/var/www"),
  };
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

void ResetPathConfig() {
  assert(OnGuiThread());
  PathConfig.MusicPath = ToBackslashes("/");
  PathConfig.SleevesPath = ToBackslashes("/");
  PathConfig.JinglesPath = ToBackslashes("/");
  PathConfig.WwwPath = AppFolder() + "data\\";
}

std::string ParseConfigPathValue(std::string_view key, std::string_view line) {
  // A line shorter than the key gives an empty rest, and so "\", instead of substr throwing.
  const std::string_view rest = key.size() < line.size() ? line.substr(key.size()) : std::string_view();
  std::string value = ToBackslashes(TrimBlanksView(rest));
  // Example: "MusicPath: D:/Music" leaves "D:/Music", becomes "D:\Music" and gains the '\' to give
  // "D:\Music\".
  if (value.empty() || value.back() != '\\') value += '\\';
  return value;
}

void ReadOrCreateConfig(std::string_view path) {
  assert(OnGuiThread());
  // A first run only writes the template and returns, so PathConfig keeps its start-up values.
  if (!os::Exists(path)) {
    os::WriteOptions options;
    options.only_if_absent = true;
    os::WriteFileAtomic(path, ConfigTemplate(), options);
    return;
  }
  const auto text = os::ReadTextLines(path, os::ByteOrderMark::kStrip);
  if (!text) return;
  struct Key {
    std::string_view name;
    std::string PathConfigRecord::*field;
  };
  static constexpr Key kKeys[] = {
      {"MusicPath:", &PathConfigRecord::MusicPath},
      {"JinglesPath:", &PathConfigRecord::JinglesPath},
      {"SleevesPath:", &PathConfigRecord::SleevesPath},
      {"WwwPath:", &PathConfigRecord::WwwPath},
  };
  for (const std::string& raw : text->lines) {
    const std::string_view line = TrimBlanksView(raw);
    if (line.empty() || line.front() == '#') continue;
    for (const Key& key : kKeys) {
      // The key may stand anywhere in the line; the break makes the first key in table order win,
      // so one line sets at most one field.
      if (line.find(key.name) != std::string_view::npos) {
        PathConfig.*key.field = ParseConfigPathValue(key.name, line);
        break;
      }
    }
  }
}

void OpenDocumentation() { os::OpenWebPage(kDocumentationUrl); }
