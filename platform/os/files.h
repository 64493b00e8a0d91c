// Files and folders, addressed by system paths (backslashes or slashes; see
// native_path.h). Every routine maps its path with NativePath at this boundary.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Exists: true when anything (file, folder, device, a link to one) is at `path`.
bool Exists(std::string_view path);

// IsFolder: true when `path` names a folder (following links).
bool IsFolder(std::string_view path);

// IsFile: true when `path` names a regular file (following links).
bool IsFile(std::string_view path);

// What a path leads to (links followed), as far as a program choosing a file
// to open must tell it apart.
enum class EntryKind {
  kRegularFile,
  kFolder,
  kOther,        // a named pipe, device or socket: opening one may wait for ever
  kMissing,      // nothing there, or a link that leads nowhere
  kNameTooLong,  // the path, or one name in it, is longer than the system allows
  kLinkLoop,     // links that lead round in a circle
  kNoAccess,     // a folder on the way may not be searched
};
EntryKind KindOfEntry(std::string_view path);

// BackslashInName: whether `path`, which leads nowhere as a system path,
// leads to an existing entry once some of its backslashes are read as part
// of a file or folder name. The system's paths cannot name such an entry
// (each backslash is a separator), so it can never be opened through them.
bool BackslashInName(std::string_view path);

// CreateFolder: creates the folder and any missing parents. Returns true when
// the folder exists afterwards (also when it existed before), false otherwise,
// e.g. when a file of that name is in the way or permission is denied.
bool CreateFolder(std::string_view path);

// OwnedFd: an open file descriptor, closed when it goes out of scope unless
// released. -1 holds none.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd();
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Close: closes now and tells whether close succeeded (a late write error
  // shows here).
  bool Close();
  // release: the descriptor, no longer closed here.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// OpenRegularFile: a descriptor of the regular file at `path` (links
// followed), opened with `flags` (O_RDONLY, or O_WRONLY/O_RDWR with O_APPEND,
// O_CREAT and the like; `mode` for a file that O_CREAT creates). A named pipe,
// device, socket or folder is refused (no descriptor) without waiting: opening
// a pipe for reading or writing would wait for a program at its other end,
// for ever when none comes. The descriptor checked is the one returned, so an
// entry swapped in between cannot slip through. The descriptor blocks as usual
// and closes on exec.
OwnedFd OpenRegularFile(std::string_view path, int flags, unsigned mode = 0666);

// ReadWholeFile: the bytes of the regular file at `path`, or nullopt when it
// does not exist, is not a regular file (a named pipe or a device is never
// waited for), holds more than `max_bytes`, or cannot be read completely.
std::optional<std::string> ReadWholeFile(std::string_view path,
                                         std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

struct WriteOptions {
  // Create the file with mode 0600 (owner read/write only) whatever the umask.
  // Otherwise the mode is 0666 less the process umask, as for any new file.
  bool owner_only = false;
  // Only put the file in place when nothing exists at `path` at the moment of
  // the final rename; an entry that appeared meanwhile is left untouched and
  // the call returns false.
  bool only_if_absent = false;
};

// WriteFileAtomic: writes `data` to a temporary file in the same folder as
// `path`, flushes it to disk and renames it over `path`. Readers see either the
// old file or the complete new one, never a partial file. Returns true when the
// new content is in place; on any failure the temporary file is removed and an
// existing file at `path` is unchanged. When `path` is a symbolic link to a
// file, that file is replaced and the link kept.
bool WriteFileAtomic(std::string_view path, std::string_view data, const WriteOptions& options = {});

// AppendToFile: adds `data` at the end of the file at `path`, creating it
// (mode 0666 less the umask) when it is missing. The bytes go out in one
// append-mode write wherever the system allows, so lines that several threads or
// programs append at the same time each stay whole and none is lost. Returns
// true when every byte was written; false at once when something other than a
// regular file (a named pipe, a device) is at `path`.
bool AppendToFile(std::string_view path, std::string_view data);

// RenameFile: moves the entry at `from` to `to` within one file system. With
// `replace_existing` an existing file at `to` is replaced atomically; without
// it the call fails and changes nothing when anything exists at `to`.
bool RenameFile(std::string_view from, std::string_view to, bool replace_existing);

// RemoveFile: removes the file (not a folder) at `path`. True when it was removed.
bool RemoveFile(std::string_view path);

// Why a program could not write a file at a path.
enum class FileTargetProblem {
  kNone,               // a file can be created there, or the existing file written
  kFolderMissing,      // the folder it would go into does not exist (or is not a folder)
  kFolderNotWritable,  // no file can be created in that folder (permissions, read-only)
  kNameTooLong,        // the name, or the whole path, is longer than the system allows
  kIsFolder,           // a folder is at that path
  kNotAFile,           // something other than a regular file is there (device, pipe)
  kNotWritable,        // the existing file cannot be opened for writing
  kDiskFull,           // the file system has no room for one more file
};

// CheckFileTarget: whether a regular file could be written at `path` now.
// A file that does not exist yet is tried by creating it and removing it
// again; an existing one is opened for writing without being changed.
FileTargetProblem CheckFileTarget(std::string_view path);

}  // namespace os
