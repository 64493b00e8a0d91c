/*
 * Converts between the system's backslash paths and POSIX paths: NativePath maps either separator
 * to '/' and folds runs into one, while SystemPath only swaps '/' for '\'.
 */
#include "platform/os/native_path.h"

namespace os {

std::string NativePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  bool in_run = false;
  for (char c : path) {
    const bool sep = (c == '\\' || c == '/');
    if (sep) {
      if (!in_run) out.push_back('/');
      in_run = true;
    } else {
      out.push_back(c);
      in_run = false;
    }
  }
  return out;
}

std::string SystemPath(std::string_view native) {
  std::string out(native);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

}  // namespace os
