// Where the running program lives, in native form, for the program folder rule:
// the folder of /proc/self/exe, else the current folder.
#pragma once
#include <string>

namespace os {

// ExecutableFolder: the native folder of the running program file with a
// trailing '/', or "" when it cannot be determined or is not a folder.
std::string ExecutableFolder();

// CurrentFolder: the native current working folder (no trailing '/' added
// except for "/" itself), or "" when it cannot be determined.
std::string CurrentFolder();

}  // namespace os
