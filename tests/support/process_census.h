// What this test process holds at a moment, read from /proc: its threads,
// its TCP sockets to a port, its child programs. For tests that check that
// something stopped leaves nothing behind.
#pragma once
#include <string_view>
#include <vector>

namespace test_support {

// CountThreads: the threads of this process.
int CountThreads();

// CountSocketsToPort: this process's TCP sockets (IPv4 or IPv6, in any
// state, CLOSE-WAIT included) whose remote port is `port`.
int CountSocketsToPort(int port);

// CountChildPrograms: the child processes of this process (ended ones not
// yet waited for included) whose program name is `name` (as the kernel keeps
// it: its first 15 characters).
int CountChildPrograms(std::string_view name);

// ChildProgramPids: the process ids of those children.
std::vector<int> ChildProgramPids(std::string_view name);

}  // namespace test_support
