// Loading a shared library at run time and fetching its entry points by name.
#pragma once
#include <string>
#include <string_view>

namespace os {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Open: loads the library at the system path `path` (mapped with NativePath;
  // the file name is used as it is, whatever its extension), resolving all its
  // symbols now. With `global`, its symbols also serve libraries loaded later.
  // Closes any library this object held first. False on failure; ErrorText
  // then holds the loader's message.
  bool Open(std::string_view path, bool global = false);

  // Symbol: the address of the exported symbol `name`, or nullptr when the
  // library is not open or does not export it.
  void* Symbol(const std::string& name) const;

  // Close: unloads the library; addresses fetched from it become invalid.
  void Close();

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& ErrorText() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace os
