/*
 * Builds a demo collection's configuration text: fixed comment lines, then one "Key: path" line
 * for each of the four roots, every line ended by CR LF.
 */
#include "tools/demo_collection/config_text.h"

namespace demo {

std::string DemoConfigText(const DemoRoots& roots) {
  const char* lines[] = {
      "#   This is the configuration file for",
      "#   'Orvello Player', 'Orvello Collection'",
      "#   and 'Orvello Jingles'",
      " ",
      "#   Written by orvello-demo-collection for its generated demo collection.",
      " ",
      "#   Lines with # are ignored.",
      " ",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  // Each path is appended exactly as given, with no quoting or added separator.
  text += "MusicPath: " + roots.music + "\r\n";
  text += "JinglesPath: " + roots.jingles + "\r\n";
  text += "SleevesPath: " + roots.sleeves + "\r\n";
  text += "WwwPath: " + roots.www + "\r\n";
  return text;
}

}  // namespace demo
