/*
 * Reads this process's state from /proc so that tests can check that stopped work left nothing
 * behind. Each function walks a /proc directory with error codes instead of exceptions. An
 * unreadable directory therefore ends the walk and leaves the count reached so far, which is zero
 * if it cannot be opened.
 */
#include "tests/support/process_census.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace test_support {

int CountThreads() {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

int CountSocketsToPort(int port) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    const std::string target = fs::read_symlink(it->path(), link_ec).string();
    if (!link_ec && target.starts_with("socket:[") && target.ends_with("]")) {
      // Strips the 8-character "socket:[" prefix and the closing bracket: "socket:[4711]" gives
      // "4711", the inode that the tcp tables list.
      inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  int n = 0;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
      std::istringstream fields(line);
      std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      const size_t colon = remote.rfind(':');
      // Only inodes found among this process's descriptors count, since the tables can list other
      // sockets too. rem_address ends in the port in hex, so "0100007F:1F90" counts for port 8080.
      if (colon == std::string::npos || inodes.count(inode) == 0) continue;
      if (std::strtol(remote.c_str() + colon + 1, nullptr, 16) == port) ++n;
    }
  }
  return n;
}

int CountChildPrograms(std::string_view name) { return static_cast<int>(ChildProgramPids(name).size()); }

std::vector<int> ChildProgramPids(std::string_view name) {
  const std::string wanted(name.substr(0, 15));
  const pid_t self = ::getpid();
  std::vector<int> pids;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // pid (comm) state ppid ...; comm may hold blanks and parentheses.
    const size_t open = stat.find('(');
    // rfind takes the last parenthesis, so a program name that holds ")" still splits at the right
    // place. Entries in /proc with no stat file fail the getline above and are skipped.
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    // atoi reads the leading pid of the stat line and stops at the first blank.
    if (ppid == self && stat.substr(open + 1, close - open - 1) == wanted) pids.push_back(std::atoi(stat.c_str()));
  }
  return pids;
}

}  // namespace test_support
