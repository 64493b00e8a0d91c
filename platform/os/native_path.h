// Mapping between the system's stored path form (backslashes, roots ending in '\')
// and the native POSIX form. Only the OS layer opens files; it maps at that boundary.
#pragma once
#include <string>
#include <string_view>

namespace os {

// NativePath: every run of '\' or '/' in `path` becomes one '/'.
// "\home\me\Music\\House\\a.mp3" -> "/home/me/Music/House/a.mp3". Other bytes are kept.
std::string NativePath(std::string_view path);

// SystemPath: a native path from the machine (program folder, current directory,
// a file dialog) in the system's form: every '/' becomes '\'. Nothing is collapsed,
// so the result maps back to the same native path.
std::string SystemPath(std::string_view native);

}  // namespace os
