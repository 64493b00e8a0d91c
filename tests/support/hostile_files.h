// Files made to be refused by the editors' import, each with the box that
// refuses it (as the dialog log writes it, answered OK): what both editors'
// hostile-input tables take through their "..." button.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/hostile_input.h"

namespace test_support {

struct HostileImport {
  std::string name;
  // make: makes the file in the existing folder given; returns its path.
  std::function<std::filesystem::path(const std::filesystem::path&)> make;
  std::string box;
};

// HostileImports: the files for an editor whose root folder is `root`
// (system form), called `rootName` in its boxes ("music", "jingles"): a named pipe (opened by mistake, it is freed by `rescue`
// after three seconds, late), a folder, a link loop, a missing file, an empty
// file, random bytes, an MP3 whose ID3 tag claims more bytes than the file
// holds, a name holding a backslash, a name too long, 48 kHz and mono sound.
std::vector<HostileImport> HostileImports(const std::string& root, const std::string& rootName,
                                          std::unique_ptr<PipeRescue>& rescue);

// SoundFile: two seconds of a tone at `rate` with `channels` at `file`.
std::filesystem::path SoundFile(const std::filesystem::path& file, int rate = 44100, int channels = 2);

}  // namespace test_support
