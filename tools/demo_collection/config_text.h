// The configuration file of a demo collection.
#pragma once
#include <string>

namespace demo {

struct DemoRoots {
  std::string music;    // system paths, absolute, each ending in '\'
  std::string sleeves;
  std::string jingles;
  std::string www;
};

// DemoConfigText: the content of data/config.txt pointing the suite at the
// four roots: UTF-8 without byte-order mark, every line ended by CR LF.
std::string DemoConfigText(const DemoRoots& roots);

}  // namespace demo
