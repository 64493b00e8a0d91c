/*
 * Reads the /proc/self/exe link and cuts it after its last '/' to get the program's folder, and
 * asks getcwd for the current folder; each gives "" on failure.
 */
#include "platform/os/program_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace os {

std::string ExecutableFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // Keeps the slash: "/opt/suite/bin/tool" becomes "/opt/suite/bin/".
  path.resize(slash + 1);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return path;
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!::getcwd(buf.data(), buf.size())) return {};
  return std::string(buf.data());
}

}  // namespace os
