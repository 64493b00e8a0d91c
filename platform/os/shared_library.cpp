#include "platform/os/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/os/files.h"
#include "platform/os/native_path.h"

namespace os {

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool SharedLibrary::Open(std::string_view path, bool global) {
  Close();
  error_.clear();
  std::string native = NativePath(path);
  if (native.empty()) {
    error_ = "no library file name";
    return false;
  }
  // Without a separator dlopen would search the system's library folders
  // instead of opening the file named; a relative name means this folder.
  if (native.find('/') == std::string::npos) native = "./" + native;
  // The loader opens the file itself and would wait for ever on a named pipe.
  if (KindOfEntry(native) == EntryKind::kOther) {
    error_ = native + ": not a regular file";
    return false;
  }
  handle_ = ::dlopen(native.c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
  if (!handle_) {
    const char* msg = ::dlerror();
    error_ = msg ? msg : "the library could not be loaded";
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const std::string& name) const {
  if (!handle_) return nullptr;
  return ::dlsym(handle_, name.c_str());
}

void SharedLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace os
