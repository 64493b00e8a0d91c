#include "platform/os/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/native_path.h"
#include "platform/os/random.h"

namespace os {
namespace {

// Closes a descriptor on scope exit unless released.
bool StatPath(const std::string& native, struct stat* st) {
  return !native.empty() && ::stat(native.c_str(), st) == 0;
}

// The folder part of a native path, "." when it has none.
std::string FolderOf(const std::string& native) {
  const auto slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Moves `from` to `to` without replacing an existing entry. renameat2 is atomic;
// file systems without it get link + unlink, which is equally exclusive.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool Exists(std::string_view path) {
  struct stat st;
  const std::string native = NativePath(path);
  return StatPath(native, &st) || (!native.empty() && ::lstat(native.c_str(), &st) == 0);
}

bool IsFolder(std::string_view path) {
  struct stat st;
  return StatPath(NativePath(path), &st) && S_ISDIR(st.st_mode);
}

bool IsFile(std::string_view path) {
  struct stat st;
  return StatPath(NativePath(path), &st) && S_ISREG(st.st_mode);
}

EntryKind KindOfEntry(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat st;
  if (!native.empty() && ::stat(native.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
    return S_ISDIR(st.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
  }
  switch (native.empty() ? ENOENT : errno) {
    case ENAMETOOLONG: return EntryKind::kNameTooLong;
    case ELOOP: return EntryKind::kLinkLoop;
    case EACCES: return EntryKind::kNoAccess;
    default: return EntryKind::kMissing;
  }
}

namespace {

// ReachedJoiningNames: whether names[i..] lead from the native folder `at` to
// an existing entry, each step taking one name or several joined by '\';
// `joined` tells whether a step so far joined names.
bool ReachedJoiningNames(const std::string& at, const std::vector<std::string>& names, size_t i, bool joined) {
  if (i == names.size()) return joined;
  std::string name;
  for (size_t j = i; j < names.size(); ++j) {
    if (j > i) name += '\\';
    name += names[j];
    const std::string next = at == "/" ? "/" + name : at + "/" + name;
    struct stat st;
    if (::lstat(next.c_str(), &st) == 0 && ReachedJoiningNames(next, names, j + 1, joined || j > i)) return true;
  }
  return false;
}

}  // namespace

bool BackslashInName(std::string_view path) {
  std::vector<std::string> names;
  std::string name;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else {
      name.push_back(c);
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  const bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
  return ReachedJoiningNames(absolute ? "/" : ".", names, 0, false);
}

bool CreateFolder(std::string_view path) {
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (native.empty()) return false;
  // Create each missing level from the top; a level that exists is fine as
  // long as it is a folder, which the final check confirms.
  for (size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos != native.size() && native[pos] != '/') continue;
    const std::string level = native.substr(0, pos);
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(native);
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

bool OwnedFd::Close() {
  const int fd = release();
  return fd < 0 || ::close(fd) == 0;
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OwnedFd OpenRegularFile(std::string_view path, int flags, unsigned mode) {
  const std::string native = NativePath(path);
  if (native.empty()) return OwnedFd();
  // Whatever is already there and is no regular file is not even opened
  // (opening some devices acts on them); the check of the opened descriptor
  // below is what makes sure.
  struct stat st;
  if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return OwnedFd();
  // Non-blocking, so that a named pipe put in place meanwhile is opened at
  // once (or refused at once for writing without a reader) instead of
  // waiting for the other end.
  int raw;
  do {
    raw = ::open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (raw < 0 && errno == EINTR);
  OwnedFd fd(raw);
  if (!fd.valid()) return fd;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return OwnedFd();
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1) return OwnedFd();
  return fd;
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::uint64_t max_bytes) {
  const OwnedFd fd = OpenRegularFile(path, O_RDONLY);
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > max_bytes) return std::nullopt;
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (out.size() + static_cast<size_t>(n) > max_bytes) return std::nullopt;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool WriteFileAtomic(std::string_view path, std::string_view data, const WriteOptions& options) {
  std::string native = NativePath(path);
  if (native.empty() || native.back() == '/') return false;
  // A link that the user put in place stays a link: the file it points to is
  // replaced (the temporary file then lives beside that file, so the rename
  // stays within one file system).
  struct stat link_st;
  if (::lstat(native.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    if (options.only_if_absent) return false;
    char* real = ::realpath(native.c_str(), nullptr);
    if (real) {
      native = real;
      std::free(real);
    }
  }
  const std::string folder = FolderOf(native);
  const std::string base = native.substr(native.rfind('/') + 1);
  const mode_t mode = options.owner_only ? 0600 : 0666;

  // The temporary name is hidden and unique; O_EXCL makes sure we never write
  // into someone else's file.
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = (folder == "/" ? std::string() : folder) + "/." + base + ".tmp" +
           std::to_string(::getpid()) + "-" + std::to_string(RandomInt(0, 999999999));
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (raw < 0 && errno != EEXIST) return false;
  }
  if (raw < 0) return false;
  OwnedFd fd(raw);

  bool ok = WriteAll(fd.get(), data);
  // The umask may have removed bits but never adds them; owner-only is enforced.
  if (ok && options.owner_only) ok = ::fchmod(fd.get(), 0600) == 0;
  if (ok) ok = ::fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (ok) {
    ok = options.only_if_absent ? RenameNoReplace(temp, native)
                                : ::rename(temp.c_str(), native.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; failure here does not undo the write.
  OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

bool AppendToFile(std::string_view path, std::string_view data) {
  OwnedFd fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (!fd.valid()) return false;
  const bool ok = WriteAll(fd.get(), data);
  return fd.Close() && ok;
}

bool RenameFile(std::string_view from, std::string_view to, bool replace_existing) {
  const std::string a = NativePath(from), b = NativePath(to);
  if (a.empty() || b.empty()) return false;
  return replace_existing ? ::rename(a.c_str(), b.c_str()) == 0 : RenameNoReplace(a, b);
}

bool RemoveFile(std::string_view path) {
  const std::string native = NativePath(path);
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

FileTargetProblem CheckFileTarget(std::string_view path) {
  const std::string native = NativePath(path);
  const auto slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty()) return FileTargetProblem::kIsFolder;
  if (name.size() > NAME_MAX || native.size() >= PATH_MAX) return FileTargetProblem::kNameTooLong;
  struct stat st {};
  if (::stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FileTargetProblem::kIsFolder;
    if (!S_ISREG(st.st_mode)) return FileTargetProblem::kNotAFile;
    // Non-blocking: a named pipe put here since the check above must not
    // hold the caller until a reader comes.
    OwnedFd fd(::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return errno == ENXIO ? FileTargetProblem::kNotAFile : FileTargetProblem::kNotWritable;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return FileTargetProblem::kNotAFile;
    return FileTargetProblem::kNone;
  }
  if (errno == ENAMETOOLONG) return FileTargetProblem::kNameTooLong;
  struct stat folder {};
  if (!StatPath(FolderOf(native), &folder) || !S_ISDIR(folder.st_mode)) {
    return errno == ENAMETOOLONG ? FileTargetProblem::kNameTooLong : FileTargetProblem::kFolderMissing;
  }
  OwnedFd fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) {
    switch (errno) {
      case ENAMETOOLONG: return FileTargetProblem::kNameTooLong;
      case ENOSPC:
      case EDQUOT: return FileTargetProblem::kDiskFull;
      case EEXIST: return FileTargetProblem::kNotAFile;  // a dangling link, say
      default: return FileTargetProblem::kFolderNotWritable;
    }
  }
  fd.Close();
  ::unlink(native.c_str());
  return FileTargetProblem::kNone;
}

}  // namespace os
