/*
 * Exercises the os file layer in the folder that TestFolder gives each test. The path queries are
 * fed the backslash form made by os::SystemPath. It also covers whole-file reads with and without
 * a byte bound, appends, atomic writes with their owner_only and only_if_absent options, removal,
 * renaming and the writability check. Helpers read back raw bytes, permission bits and sorted
 * folder listings, so each test sees both the result and that no temporary file was left. Pipe and
 * device cases run each call through test_support::EndsWithoutThePipe to catch a call that waits
 * on the pipe.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/os/native_path.h"
#include "test_folder.h"
#include "tests/support/pipe_watch.h"

namespace fs = std::filesystem;

namespace {

// Writes in binary mode through a temporary stream that closes at the end of the statement, so the
// file is complete before the next line reads it.
void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps only the permission bits, so a mode compares directly with values like 0644. A failed stat
// is reported as a test failure and yields 0 from the zeroed struct.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// The names in `dir`, to see that no temporary file was left behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Sorted, so comparisons do not depend on the order in which the directory iterator returns
  // entries.
  std::sort(out.begin(), out.end());
  return out;
}

// RAII umask, so one test's mask never leaks into another's expectations.
struct Umask {
  // umask sets the new mask and returns the old one, which the destructor restores. Nested guards,
  // as in AtomicWriteModes, unwind in reverse order.
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

}  // namespace

TEST(Files, KindsOfEntryThroughSystemPaths) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "f.txt", "x");
  fs::create_directory(dir + "sub");
  const std::string sys = os::SystemPath(dir);  // backslash form, as the suite stores it
  // The trailing backslash on sub still names the folder, and the empty path is neither present
  // nor any kind.
  struct Case { std::string path; bool exists, folder, file; } cases[] = {
      {sys + "f.txt", true, false, true},
      {sys + "sub", true, true, false},
      {sys + "sub\\", true, true, false},
      {sys + "missing", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(os::IsFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(os::IsFile(c.path), c.file) << c.path;
  }
}

TEST(Files, DanglingLinkExistsButIsNeitherKind) {
  const std::string dir = TestFolder();
  fs::create_symlink(dir + "nowhere", dir + "link");
  // The link itself is there, so Exists is true, but IsFile and IsFolder both reject it once its
  // target is missing.
  EXPECT_TRUE(os::Exists(dir + "link"));
  EXPECT_FALSE(os::IsFile(dir + "link"));
  EXPECT_FALSE(os::IsFolder(dir + "link"));
}

TEST(Files, WhatAPathLeadsTo) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "f.wav", "x");
  fs::create_directory(dir + "sub");
  // The pipe's .wav name does not change its kind; it still comes out as kOther.
  ASSERT_EQ(::mkfifo((dir + "pipe.wav").c_str(), 0600), 0);
  fs::create_symlink(dir + "f.wav", dir + "to-file.wav");
  // The two links name each other, so resolving either never ends; KindOfEntry reports this as
  // kLinkLoop, not as missing.
  fs::create_symlink(dir + "loop-b", dir + "loop-a");
  fs::create_symlink(dir + "loop-a", dir + "loop-b");
  fs::create_symlink(dir + "nowhere", dir + "dangling");
  const std::string sys = os::SystemPath(dir);
  // The device is kOther like the pipe, and a name under a regular file is kMissing. A
  // 300-character name and a 5000-character path are both kNameTooLong.
  const struct {
    std::string path;
    os::EntryKind kind;
  } cases[] = {
      {sys + "f.wav", os::EntryKind::kRegularFile},
      {sys + "to-file.wav", os::EntryKind::kRegularFile},
      {sys + "sub", os::EntryKind::kFolder},
      {sys + "pipe.wav", os::EntryKind::kOther},
      {"\\dev\\null", os::EntryKind::kOther},
      {sys + "loop-a", os::EntryKind::kLinkLoop},
      {sys + "dangling", os::EntryKind::kMissing},
      {sys + "missing.wav", os::EntryKind::kMissing},
      {sys + "f.wav\\under-a-file", os::EntryKind::kMissing},
      {"", os::EntryKind::kMissing},
      {sys + std::string(300, 'n') + ".wav", os::EntryKind::kNameTooLong},
      {sys + std::string(5000, 'p'), os::EntryKind::kNameTooLong},
  };
  for (const auto& c : cases) EXPECT_EQ(os::KindOfEntry(c.path), c.kind) << c.path;
}

TEST(Files, ABackslashInsideANameIsFoundOnlyByJoiningNames) {
  const std::string dir = TestFolder();
  fs::create_directories(dir + "House");
  // Here a backslash is an ordinary name character, so these lines create a file and a folder
  // whose names contain one.
  WriteRaw(dir + "House/a\\b.wav", "x");
  fs::create_directories(dir + "Disco\\Funk");
  WriteRaw(dir + "Disco\\Funk/c.wav", "x");
  WriteRaw(dir + "House/plain.wav", "x");
  const std::string sys = os::SystemPath(dir);
  // BackslashInName is true only when the path is not found as written but is found when some
  // backslashes are kept inside names; House\a\c.wav fails both ways.
  const struct {
    std::string path;
    bool heldBackslash;
  } cases[] = {
      {sys + "House\\a\\b.wav", true},     // the file's own name
      {sys + "Disco\\Funk\\c.wav", true},  // a folder's name
      {sys + "House\\plain.wav", false},   // reachable as it is
      {sys + "House\\a\\c.wav", false},    // nothing there in either reading
      {sys + "House\\missing.wav", false},
  };
  for (const auto& c : cases) EXPECT_EQ(os::BackslashInName(c.path), c.heldBackslash) << c.path;
}

TEST(Files, CreateFolderMakesParentsAndAcceptsExisting) {
  const std::string dir = TestFolder();
  // Doubled and trailing backslashes act as single separators, and all three levels are created in
  // one call.
  EXPECT_TRUE(os::CreateFolder(os::SystemPath(dir) + "a\\b\\\\c\\"));
  EXPECT_TRUE(fs::is_directory(dir + "a/b/c"));
  EXPECT_TRUE(os::CreateFolder(dir + "a/b"));  // exists already
  WriteRaw(dir + "file", "x");
  // A path that is, or passes through, a regular file fails, and so does the empty path.
  EXPECT_FALSE(os::CreateFolder(dir + "file"));
  EXPECT_FALSE(os::CreateFolder(dir + "file/below"));
  EXPECT_FALSE(os::CreateFolder(""));
}

TEST(Files, ReadWholeFileKeepsEveryByte) {
  const std::string dir = TestFolder();
  // The explicit length of 9 keeps the embedded NUL, where the C-string constructor would stop.
  // The line ends and high bytes check that nothing is translated.
  const std::string bytes("\xEF\xBB\xBF" "a\0b\r\n\xE9", 9);
  WriteRaw(dir + "bin", bytes);
  EXPECT_EQ(os::ReadWholeFile(os::SystemPath(dir + "bin")), bytes);
  WriteRaw(dir + "empty", "");
  EXPECT_EQ(os::ReadWholeFile(dir + "empty"), std::string());
  // A missing path and a folder give nullopt, while an empty file gives an empty string, so
  // callers can tell the two apart.
  EXPECT_EQ(os::ReadWholeFile(dir + "missing"), std::nullopt);
  EXPECT_EQ(os::ReadWholeFile(dir), std::nullopt);  // a folder is not a file
}

// A bound on what is read: a file above it is refused before any of it is
// read, and one that grows past it while it is read is refused too.
TEST(Files, ReadWholeFileHoldsToItsBound) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "ten", "0123456789");
  const struct {
    std::uint64_t bound;
    std::optional<std::string> read;
  } cases[] = {{10, "0123456789"}, {11, "0123456789"}, {9, std::nullopt}, {0, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(os::ReadWholeFile(dir + "ten", c.bound), c.read) << c.bound;
  WriteRaw(dir + "empty", "");
  EXPECT_EQ(os::ReadWholeFile(dir + "empty", 0), std::string());
}

// A named pipe where a file is read, appended to or checked is refused at
// once, never waited for: with nobody at its other end (opening it would
// wait for ever) and with a program at its other end (it opens at once, but
// is no file: nothing is taken from it or put into it). A device is refused
// the same way. Only the atomic write goes ahead, by putting a file in its
// place.
TEST(Files, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
  const std::string dir = TestFolder();
  const fs::path pipe = dir + "pipe.txt";
  const std::string sys = os::SystemPath(pipe.string());
  // Each entry returns true when the call refused the path. Every entry is tried on a new pipe
  // under each of the three other-end set-ups.
  const struct {
    const char* what;
    std::function<bool(const std::string&)> refused;
  } calls[] = {
      {"read", [](const std::string& p) { return !os::ReadWholeFile(p); }},
      {"append", [](const std::string& p) { return !os::AppendToFile(p, "line\r\n"); }},
      {"open for reading", [](const std::string& p) { return !os::OpenRegularFile(p, O_RDONLY).valid(); }},
      {"open for appending",
       [](const std::string& p) { return !os::OpenRegularFile(p, O_WRONLY | O_APPEND | O_CREAT).valid(); }},
      {"check as a target", [](const std::string& p) { return os::CheckFileTarget(p) == os::FileTargetProblem::kNotAFile; }},
  };
  for (const char* other : {"nobody", "a reader", "a writer"}) {
    for (const auto& c : calls) {
      SCOPED_TRACE(std::string(c.what) + " with " + other + " at the other end");
      ASSERT_TRUE(test_support::MakePipe(pipe));
      // The other end, opened without waiting: a reader alone, or both ends.
      const int end = std::string(other) == "a reader" ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK)
                      : std::string(other) == "a writer" ? ::open(pipe.c_str(), O_RDWR | O_NONBLOCK)
                                                          : -1;
      bool refused = false;
      EXPECT_TRUE(test_support::EndsWithoutThePipe(pipe, [&] { refused = c.refused(sys); })) << "waited on the pipe";
      EXPECT_TRUE(refused);
      if (end >= 0) {
        char byte;
        // A one-byte non-blocking read gives 0 or -1 when the pipe is empty; a positive count
        // means the call under test wrote into it.
        EXPECT_LE(::read(end, &byte, 1), 0) << "something was written into the pipe";
        ::close(end);
      }
      struct stat st {};
      // lstat looks at the entry itself, so a regular file or link put in its place would fail the
      // FIFO check.
      EXPECT_EQ(::lstat(pipe.c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    }
  }
  // Every call must also refuse a device, given here in backslash form.
  for (const auto& c : calls) EXPECT_TRUE(c.refused("\\dev\\null")) << c.what << " of a device";

  ASSERT_TRUE(test_support::MakePipe(pipe));
  bool written = false;
  // The atomic write alone succeeds on a pipe path: afterwards the path reads back as the new
  // content.
  EXPECT_TRUE(test_support::EndsWithoutThePipe(pipe, [&] { written = os::WriteFileAtomic(sys, "new"); }));
  EXPECT_TRUE(written);
  EXPECT_EQ(os::ReadWholeFile(sys), "new");
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "s.txt", "old content that is longer");
  // The new content is shorter than the old, so a leftover tail would show in the read-back; Names
  // shows that no temporary file remains.
  ASSERT_TRUE(os::WriteFileAtomic(os::SystemPath(dir + "s.txt"), "new"));
  EXPECT_EQ(os::ReadWholeFile(dir + "s.txt"), "new");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"s.txt"});
}

TEST(Files, AtomicWriteModes) {
  const std::string dir = TestFolder();
  Umask mask(022);
  ASSERT_TRUE(os::WriteFileAtomic(dir + "plain", "x"));
  // With umask 022 a new file gets 0666 & ~022 = 0644.
  EXPECT_EQ(ModeOf(dir + "plain"), 0644u);

  // An existing world-readable file becomes owner-only, also under a lax umask.
  Umask lax(0);
  WriteRaw(dir + "secret", "pw=1");
  fs::permissions(dir + "secret", fs::perms(0644));
  // owner_only narrows an existing 0644 file to 0600, even though umask 0 would allow 0666.
  ASSERT_TRUE(os::WriteFileAtomic(dir + "secret", "pw=2", {.owner_only = true}));
  EXPECT_EQ(ModeOf(dir + "secret"), 0600u);
  EXPECT_EQ(os::ReadWholeFile(dir + "secret"), "pw=2");
}

TEST(Files, AtomicWriteOnlyIfAbsentNeverTouchesAnExistingFile) {
  const std::string dir = TestFolder();
  ASSERT_TRUE(os::WriteFileAtomic(dir + "c.txt", "first", {.only_if_absent = true}));
  EXPECT_EQ(os::ReadWholeFile(dir + "c.txt"), "first");
  EXPECT_FALSE(os::WriteFileAtomic(dir + "c.txt", "second", {.only_if_absent = true}));
  EXPECT_EQ(os::ReadWholeFile(dir + "c.txt"), "first");
  WriteRaw(dir + "empty", "");
  // An empty file still counts as present, so only_if_absent refuses it and leaves it empty.
  EXPECT_FALSE(os::WriteFileAtomic(dir + "empty", "template", {.only_if_absent = true}));
  EXPECT_EQ(os::ReadWholeFile(dir + "empty"), "");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"c.txt", "empty"}));
}

TEST(Files, AtomicWriteFailureLeavesNothingBehind) {
  const std::string dir = TestFolder();
  // A missing parent folder fails and is not created. A folder as the target fails and stays a
  // folder. Names then shows no temporary file left by any failure.
  EXPECT_FALSE(os::WriteFileAtomic(dir + "no/such/folder/f", "x"));
  EXPECT_FALSE(os::WriteFileAtomic(dir, "x"));  // names a folder
  fs::create_directory(dir + "taken");
  EXPECT_FALSE(os::WriteFileAtomic(dir + "taken", "x"));
  EXPECT_TRUE(fs::is_directory(dir + "taken"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"taken"});
}

// A reader polling the file while it is rewritten again and again must only
// ever see one complete version, never a mix or a truncated file.
TEST(Files, ReaderNeverSeesAHalfWrittenFile) {
  const std::string dir = TestFolder();
  // The two versions differ in length and letter, so a truncated or mixed read matches neither.
  const std::string a(200000, 'a'), b(150000, 'b');
  ASSERT_TRUE(os::WriteFileAtomic(dir + "f", a));
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      auto got = os::ReadWholeFile(dir + "f");
      // A nullopt read also counts as bad: the path must never be missing between versions.
      if (!got || (*got != a && *got != b)) ++bad;
      ++reads;
    }
  });
  // Writes alternate b, a, b, ... starting with b, since i % 2 is 0 in the first round.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(os::WriteFileAtomic(dir + "f", i % 2 ? a : b));
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  // At least one read must have happened, or a bad count of zero would prove nothing.
  EXPECT_GT(reads.load(), 0);
}

TEST(Files, AtomicWriteThroughALinkKeepsTheLink) {
  const std::string dir = TestFolder();
  fs::create_directory(dir + "real");
  WriteRaw(dir + "real/settings.txt", "old");
  // A relative link target is resolved from the link's own folder, so settings.txt leads to
  // real/settings.txt.
  fs::create_symlink("real/settings.txt", dir + "settings.txt");
  ASSERT_TRUE(os::WriteFileAtomic(dir + "settings.txt", "new", {.owner_only = true}));
  // The write goes to the link's target: the link stays a link, the target gets the new text and
  // mode 0600, and no temporary file is left beside it.
  EXPECT_TRUE(fs::is_symlink(dir + "settings.txt"));
  EXPECT_EQ(os::ReadWholeFile(dir + "real/settings.txt"), "new");
  EXPECT_EQ(ModeOf(dir + "real/settings.txt"), 0600u);
  EXPECT_EQ(Names(dir + "real"), std::vector<std::string>{"settings.txt"});
  // only_if_absent sees the linked file as present and leaves it unchanged.
  EXPECT_FALSE(os::WriteFileAtomic(dir + "settings.txt", "x", {.only_if_absent = true}));
  EXPECT_EQ(os::ReadWholeFile(dir + "real/settings.txt"), "new");
}

// Writers that append at the same time (programs sharing a log) keep every line
// whole; a missing file is created, a folder is refused.
TEST(Files, AppendsFromSeveralWritersKeepEveryLineWhole) {
  const std::string dir = TestFolder();
  const std::string path = os::SystemPath(dir + "log.txt");
  // Four writers with 300 lines each; every line is about 130 bytes, most of it the 120 dots of
  // padding.
  constexpr int kWriters = 4, kLines = 300;
  const std::string padding(120, '.');
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kLines; ++i)
        if (!os::AppendToFile(path, std::to_string(w) + " " + std::to_string(i) + " " + padding + "\n")) ++failures;
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::ifstream in(dir + "log.txt", std::ios::binary);
  std::vector<std::vector<bool>> seen(kWriters, std::vector<bool>(kLines, false));
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    int w = -1, i = -1;
    char rest[200] = {};
    // %199s reads the rest up to the first whitespace. It must equal the padding exactly, so a
    // line cut short or merged with another fails here.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %199s", &w, &i, rest), 3) << line;
    ASSERT_TRUE(w >= 0 && w < kWriters && i >= 0 && i < kLines) << line;
    EXPECT_EQ(rest, padding) << line;
    seen[static_cast<size_t>(w)][static_cast<size_t>(i)] = true;
  }
  // There are 1200 lines, and each writer's row must show all 300 of its lines. With exactly 1200
  // lines and every pair seen, no line was lost or doubled.
  EXPECT_EQ(lines, kWriters * kLines);
  for (const auto& row : seen) EXPECT_EQ(std::count(row.begin(), row.end(), true), kLines);

  // An empty append to an existing file succeeds, while a folder and a file in a missing folder
  // both fail.
  EXPECT_TRUE(os::AppendToFile(dir + "log.txt", ""));
  EXPECT_FALSE(os::AppendToFile(dir, "x"));
  EXPECT_FALSE(os::AppendToFile(dir + "no/such/folder/f", "x"));
}

TEST(Files, RemoveFileOnlyRemovesFiles) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "f", "x");
  fs::create_directory(dir + "d");
  // The file is removed once and a second removal fails; a folder is refused and left in place.
  EXPECT_TRUE(os::RemoveFile(os::SystemPath(dir + "f")));
  EXPECT_FALSE(fs::exists(dir + "f"));
  EXPECT_FALSE(os::RemoveFile(dir + "f"));
  EXPECT_FALSE(os::RemoveFile(dir + "d"));
  EXPECT_TRUE(fs::is_directory(dir + "d"));
}

TEST(Files, RenameFileWithAndWithoutReplacing) {
  const std::string dir = TestFolder();
  WriteRaw(dir + "a", "A");
  WriteRaw(dir + "b", "B");
  // Without replacing, an existing target blocks the rename and both files keep their contents.
  // With replacing, b takes A's content and only b is left.
  EXPECT_FALSE(os::RenameFile(dir + "a", dir + "b", false));
  EXPECT_EQ(os::ReadWholeFile(dir + "a"), "A");
  EXPECT_EQ(os::ReadWholeFile(dir + "b"), "B");
  EXPECT_TRUE(os::RenameFile(os::SystemPath(dir + "a"), os::SystemPath(dir + "c"), false));
  EXPECT_EQ(os::ReadWholeFile(dir + "c"), "A");
  EXPECT_TRUE(os::RenameFile(dir + "c", dir + "b", true));
  EXPECT_EQ(os::ReadWholeFile(dir + "b"), "A");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"b"});
  // A missing source fails even when replacing is allowed.
  EXPECT_FALSE(os::RenameFile(dir + "missing", dir + "x", true));
}

// Whether a program could write a file at a path, told before it tries: a
// new file is tried and removed again, an existing one is left as it was.
TEST(Files, CheckFileTargetSaysWhatStandsInTheWay) {
  const std::string dir = TestFolder();
  std::filesystem::create_directories(dir + "folder.mp3");
  std::ofstream(dir + "old.mp3") << "kept";
  std::filesystem::create_symlink(dir + "nowhere/x", dir + "dangling.mp3");
  using P = os::FileTargetProblem;
  // A 255-character name is accepted and a 256-character one is too long. A path under a regular
  // file counts as a missing folder. /dev/null and a dangling link are not files.
  const struct {
    std::string path;
    P problem;
  } cases[] = {
      {dir + "new.mp3", P::kNone},
      {dir + "old.mp3", P::kNone},
      {dir + "missing/new.mp3", P::kFolderMissing},
      {dir + "old.mp3/new.mp3", P::kFolderMissing},
      {dir + std::string(256, 'n'), P::kNameTooLong},
      {dir + std::string(255, 'n'), P::kNone},
      {dir + "folder.mp3", P::kIsFolder},
      {dir, P::kIsFolder},
      {"/dev/null", P::kNotAFile},
      {dir + "dangling.mp3", P::kNotAFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::CheckFileTarget(os::SystemPath(c.path)), c.problem) << c.path;
  }
  // Checking new.mp3 leaves no file behind, and the existing old.mp3 keeps its content.
  EXPECT_FALSE(std::filesystem::exists(dir + "new.mp3"));
  EXPECT_EQ(os::ReadWholeFile(dir + "old.mp3").value_or(""), "kept");
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    // A read-only file is not writable, and a folder with only read and search rights blocks new
    // files in it.
    std::filesystem::permissions(dir + "old.mp3", std::filesystem::perms::owner_read);
    EXPECT_EQ(os::CheckFileTarget(dir + "old.mp3"), P::kNotWritable);
    std::filesystem::create_directories(dir + "locked");
    std::filesystem::permissions(dir + "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(os::CheckFileTarget(dir + "locked/new.mp3"), P::kFolderNotWritable);
    // Full owner rights are given back, so the folder can be written to again after the test.
    std::filesystem::permissions(dir + "locked", std::filesystem::perms::owner_all);
  }
}
