/*
 * Finds the program's folder with a trailing backslash, falling back to the current folder or ".",
 * and turns slashes into backslashes.
 */
#include "common/app_folder.h"

#include "platform/os/native_path.h"
#include "platform/os/program_location.h"

std::string AppFolder() {
  std::string result = os::SystemPath(os::ExecutableFolder());
  if (result.empty()) result = os::SystemPath(os::CurrentFolder());
  if (result.empty()) result.push_back('.');
  if (result.back() != '\\') result.push_back('\\');
  return result;
}

std::string ToBackslashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}
