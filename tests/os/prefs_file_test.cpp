/*
 * Tests the preferences file functions, which keep one open file per thread. OpenPreferences or
 * CreatePreferences loads the file, PreferenceGroup selects a bracketed group, the Read functions
 * look up keys with a default, and the Write functions change the loaded copy. ClosePreferences
 * writes the file back only when something was written. Each test puts raw bytes down with
 * PutBytes, opens the file through the backslash path built in SetUp, and compares the file's
 * exact bytes with GetBytes after closing. TearDown closes the file, so a test that fails early
 * does not leave one open on the test thread.
 */
#include "platform/os/prefs_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>

#include "tests/common/locale_restore.h"
#include "test_folder.h"

namespace {

// The UTF-8 byte-order mark: a file that starts with it is read as UTF-8, one without it as
// Latin-1, and every rewrite in these tests starts with it.
constexpr char kBom[] = "\xEF\xBB\xBF";

void PutBytes(const std::string& path, const std::string& bytes) {
  // Binary mode with trunc puts the bytes down exactly as given, so CR and LF are not translated.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::string GetBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Reads the whole file byte for byte, for exact comparisons.
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A file in a fresh folder, addressed through the system's backslash form.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    native_ = TestFolder() + "settings.txt";
    // path_ is native_ with each '/' turned into '\', so the functions under test get the system
    // form while the checks open native_ directly.
    path_ = native_;
    for (char& c : path_)
      if (c == '/') c = '\\';
  }
  void TearDown() override { os::ClosePreferences(); }
  std::string native_;
  std::string path_;
};

}  // namespace

// A file of one program's settings, as another writer may have left it.
const std::string kMixed = std::string(kBom) +
    "\r\n"
    "TopKey = top\r\n"
    "[Player]\r\n"
    "MixBasses = 1\r\n"
    "  \tLastSongsToIgnore\t =  \t25  \r\n"
    "BpmRange = 2,5\r\n"
    "Empty =\r\n"
    "Letters = abc\r\n"
    "Formula = a=b=c\r\n"
    "Orphan\r\n"
    "Big = 99999999999\r\n"
    "Small = -99999999999\r\n"
    "Hex = 0x10\r\n"
    "Inf = +INFINITY\r\n"
    "NegInf = -infinity\r\n"
    "NotANumber = nan\r\n"
    "PlainInf = inf\r\n"
    "Exp = 1.5e2\r\n"
    "; Commented = 7\r\n"
    "[Broadcasting] anything after the bracket\r\n"
    "RadioName = My Station \t \r\n"
    "RadioBitrate = 128\r\n"
    "[Empty group";

TEST_F(PrefsFile, ReadsValuesAndDefaults) {
  PutBytes(native_, kMixed);
  ASSERT_TRUE(os::OpenPreferences(path_));
  // The default of -5 tells a missing key from a present one that does not parse. Empty,
  // non-numeric, key-only and hex values read as 0, while missing keys, commented keys and other
  // groups' keys read as -5. "2,5" reads 2 because parsing stops at the comma, and 99999999999
  // saturates to the int32 maximum.
  struct LongCase { const char* group; const char* key; std::int32_t out; } longs[] = {
      {"Player", "MixBasses", 1},
      {"player", "MIXBASSES", 1},                    // case-insensitive group and key
      {"Player", "LastSongsToIgnore", 25},           // blanks around key and value
      {"Player", "Empty", 0},                        // empty value: 0, not the default
      {"Player", "Letters", 0},                      // non-numeric: 0
      {"Player", "Orphan", 0},                       // a key line without '='
      {"Player", "BpmRange", 2},
      {"Player", "Big", std::numeric_limits<std::int32_t>::max()},    // saturates
      {"Player", "Small", std::numeric_limits<std::int32_t>::min()},
      {"Player", "Hex", 0},
      {"Player", "Missing", -5},                     // missing key: default
      {"Player", "Commented", -5},                   // a comment is no key
      {"Player", "RadioBitrate", -5},                // another group's key
      {"Broadcasting", "RadioBitrate", 128},
      {"Nowhere", "MixBasses", -5},                  // missing group: default
      {"Empty group", "X", -5},
      {"", "TopKey", 0},                             // keys above the first header
  };
  for (const auto& c : longs) {
    // The selected group stays in force for the reads that follow, until PreferenceGroup is called
    // again.
    os::PreferenceGroup(c.group);
    EXPECT_EQ(os::ReadPreferenceLong(c.key, -5), c.out) << c.group << "/" << c.key;
  }
  struct DoubleCase { const char* key; double out; } doubles[] = {
      {"BpmRange", 2.0},                             // a comma is no decimal point
      {"LastSongsToIgnore", 25.0},
      {"Empty", 0.0},
      {"Letters", 0.0},
      {"Hex", 0.0},                                  // no hexadecimal
      {"PlainInf", 0.0},                             // only the signed spellings
      {"Exp", 150.0},
      {"Inf", std::numeric_limits<double>::infinity()},
      {"NegInf", -std::numeric_limits<double>::infinity()},
      {"Missing", 9.5},
  };
  // The group is selected once, in upper case, for all the double cases.
  os::PreferenceGroup("PLAYER");
  for (const auto& c : doubles) EXPECT_EQ(os::ReadPreferenceDouble(c.key, 9.5), c.out) << c.key;
  // NaN is checked with isnan because NaN never compares equal to itself.
  EXPECT_TRUE(std::isnan(os::ReadPreferenceDouble("NotANumber", 1.0)));

  struct StringCase { const char* group; const char* key; const char* out; } strings[] = {
      {"Player", "Formula", "a=b=c"},                // only the first '=' separates
      {"Player", "Empty", ""},
      {"Player", "Orphan", ""},
      {"Player", "Missing", "dflt"},
      {"Broadcasting", "RadioName", "My Station"},  // trailing blanks removed
      {"", "TopKey", "top"},
  };
  for (const auto& c : strings) {
    os::PreferenceGroup(c.group);
    EXPECT_EQ(os::ReadPreferenceString(c.key, "dflt"), c.out) << c.group << "/" << c.key;
  }
  os::ClosePreferences();
  // With reads alone, the file stays byte for byte as it was: the mark, CRLF, the orphan line and
  // the unclosed header included.
  EXPECT_EQ(GetBytes(native_), kMixed);  // nothing written: untouched
}

TEST_F(PrefsFile, LineSeparatorsAndLatin1) {
  // No byte-order mark: Latin-1. CR alone, LF alone and runs of both separate lines.
  PutBytes(native_, "[Collection]\rLastOpenedFile = caf\xE9.mp3\n\n\r\r\nLastItem=3\r");
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("Collection");
  // The Latin-1 byte 0xE9 comes back as the UTF-8 pair C3 A9.
  EXPECT_EQ(os::ReadPreferenceString("LastOpenedFile", ""), "caf\xC3\xA9.mp3");
  EXPECT_EQ(os::ReadPreferenceLong("LastItem", 0), 3);
  os::ClosePreferences();
  // Only read, so the odd line separators and the Latin-1 byte stay on disk.
  EXPECT_EQ(GetBytes(native_), "[Collection]\rLastOpenedFile = caf\xE9.mp3\n\n\r\r\nLastItem=3\r");

  // With the mark the same bytes are UTF-8 already.
  PutBytes(native_, std::string(kBom) + "[J]\nK = \xC3\xA9\n");
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("J");
  EXPECT_EQ(os::ReadPreferenceString("K", ""), "\xC3\xA9");
}

TEST_F(PrefsFile, RewriteKeepsOtherLinesInOrder) {
  PutBytes(native_,
           "; Settings of the suite\r\n"
           "\r\n"
           "[Player]\r\n"
           "SortBPM = 2\r\n"
           "Broadcast = 1\r\n"
           ";no space after the mark\r\n"
           "\r\n"
           "[Collection]\r\n"
           "LastItem = 4\r\n"
           "LastOpenedFile = \\music\\caf\xE9.mp3\r\n"
           "   \r\n"
           "[Jingles]  old\r\n"
           "LastOpenedFile = j.wav\r\n");
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("player");
  os::WritePreferenceLong("SortBpm", 1);         // replaced in place, writer's spelling
  os::WritePreferenceLong("Broadcast", 0);
  os::WritePreferenceFloat("BpmRange", 2.0);     // new key: end of its group
  // Each CR and each LF in a value becomes one space: "a\r\nb\nc" is written as "a  b c".
  os::WritePreferenceString("MixLabels", "a\r\nb\nc");  // never a second line
  os::PreferenceGroup("Broadcasting");           // new group: end of file
  os::WritePreferenceString("RadioServer", "host:8000/live");
  os::WritePreferenceFloat("Inf", -std::numeric_limits<double>::infinity());
  os::ClosePreferences();
  // The rewrite adds the mark and a CRLF, ends every line with CRLF, drops blank lines and any
  // text after a group's closing bracket, and puts one space after ';'.
  EXPECT_EQ(GetBytes(native_), std::string(kBom) +
                                   "\r\n"
                                   "; Settings of the suite\r\n"
                                   "[Player]\r\n"
                                   "SortBpm = 1\r\n"
                                   "Broadcast = 0\r\n"
                                   "; no space after the mark\r\n"
                                   "BpmRange = 2.000000\r\n"
                                   "MixLabels = a  b c\r\n"
                                   "[Collection]\r\n"
                                   "LastItem = 4\r\n"
                                   "LastOpenedFile = \\music\\caf\xC3\xA9.mp3\r\n"  // Latin-1 back as UTF-8
                                   "[Jingles]\r\n"
                                   "LastOpenedFile = j.wav\r\n"
                                   "[Broadcasting]\r\n"
                                   "RadioServer = host:8000/live\r\n"
                                   "Inf = -Infinity\r\n");
  // After the rewrite, the file's mode is 0600, read and write for the owner only.
  struct stat st{};
  ASSERT_EQ(::stat(native_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // holds the broadcast password

  // The rewritten file reads back as written.
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("Player");
  // Read back with a different spelling, "SortBPM" still finds the "SortBpm" line.
  EXPECT_EQ(os::ReadPreferenceLong("SortBPM", -1), 1);
  EXPECT_EQ(os::ReadPreferenceDouble("BpmRange", -1), 2.0);
  EXPECT_EQ(os::ReadPreferenceString("MixLabels", ""), "a  b c");
  os::PreferenceGroup("Broadcasting");
  EXPECT_EQ(os::ReadPreferenceDouble("Inf", 0), -std::numeric_limits<double>::infinity());
}

TEST_F(PrefsFile, NumberTextsOfTheWriters) {
  // Floats are written with six decimals, so -0.1234567 becomes -0.123457; infinity gets an
  // explicit '+'. The CR and LF in the key "K\r\n" each become a space, and " = " follows, giving
  // "K   = v".
  struct Case { std::function<void()> write; const char* line; } cases[] = {
      {[] { os::WritePreferenceLong("K", -42); }, "K = -42"},
      {[] { os::WritePreferenceLong("K", 0); }, "K = 0"},
      {[] { os::WritePreferenceFloat("K", 2.5); }, "K = 2.500000"},
      {[] { os::WritePreferenceFloat("K", -0.1234567); }, "K = -0.123457"},
      {[] { os::WritePreferenceFloat("K", std::numeric_limits<double>::infinity()); }, "K = +Infinity"},
      {[] { os::WritePreferenceFloat("K", std::nan("")); }, "K = NaN"},
      {[] { os::WritePreferenceString("K", ""); }, "K = "},
      {[] { os::WritePreferenceString("K\r\n", "v"); }, "K   = v"},
  };
  for (const auto& c : cases) {
    // Each case starts from a file that already has the mark, a CRLF and the group, so only the
    // written line is added.
    PutBytes(native_, std::string(kBom) + "\r\n[G]\r\n");
    ASSERT_TRUE(os::OpenPreferences(path_));
    os::PreferenceGroup("G");
    c.write();
    os::ClosePreferences();
    EXPECT_EQ(GetBytes(native_), std::string(kBom) + "\r\n[G]\r\n" + c.line + "\r\n") << c.line;
  }
}

TEST_F(PrefsFile, KeysWithoutGroupStayAboveTheFirstHeader) {
  PutBytes(native_, "A = 1\n[G]\nB = 2\n");
  ASSERT_TRUE(os::OpenPreferences(path_));
  // With no group selected, the key goes to the top section, the same as with group "".
  os::WritePreferenceLong("C", 3);  // no group selected
  os::PreferenceGroup("");
  os::WritePreferenceLong("a", 9);
  os::ClosePreferences();
  // "a" replaces "A" in place with the writer's spelling, and the new key C goes at the end of the
  // top section, before [G].
  EXPECT_EQ(GetBytes(native_), std::string(kBom) + "\r\na = 9\r\nC = 3\r\n[G]\r\nB = 2\r\n");
}

TEST_F(PrefsFile, CreateLeavesMarkAndLineEndAndNeverReplaces) {
  // On a missing file, Create leaves the mark and one CRLF even with no writes.
  ASSERT_TRUE(os::CreatePreferences(path_));
  os::ClosePreferences();
  EXPECT_EQ(GetBytes(native_), std::string(kBom) + "\r\n");

  PutBytes(native_, "[Player]\r\nMixBasses = 1\r\n");  // another program was first
  // On a file that already exists, Create succeeds and leaves its bytes unchanged.
  ASSERT_TRUE(os::CreatePreferences(path_));
  os::ClosePreferences();
  EXPECT_EQ(GetBytes(native_), "[Player]\r\nMixBasses = 1\r\n");
}

TEST_F(PrefsFile, MissingFileReadsDefaultsAndDropsWrites) {
  // With a missing file, Open fails, reads give their defaults, writes are dropped and closing
  // creates no file.
  EXPECT_FALSE(os::OpenPreferences(path_));
  os::PreferenceGroup("Player");
  EXPECT_EQ(os::ReadPreferenceLong("MixBeats", 1), 1);
  EXPECT_EQ(os::ReadPreferenceString("RadioBitrate", "192"), "192");
  os::WritePreferenceLong("Broadcast", 0);
  os::ClosePreferences();
  EXPECT_FALSE(std::filesystem::exists(native_));

  // A folder at the file's path makes Open fail too.
  std::filesystem::create_directory(native_);  // a folder in the way
  EXPECT_FALSE(os::OpenPreferences(path_));
}

TEST_F(PrefsFile, UnwritableFileIsStillRead) {
  const std::string bytes = "[Player]\r\nMixBasses = 1\r\n";
  const std::string folder = native_.substr(0, native_.rfind('/'));
  PutBytes(native_, bytes);
  // The folder is made read-and-enter only, which blocks the rewrite while the file itself stays
  // readable; when the process can still write there, as root can, the test is skipped.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) == 0) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "running as root: folder permissions are not enforced";
  }
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("Player");
  EXPECT_EQ(os::ReadPreferenceLong("MixBasses", 0), 1);
  os::WritePreferenceLong("MixBasses", 0);
  os::ClosePreferences();  // the rewrite fails quietly
  // Permissions are restored before the file is read back.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_EQ(GetBytes(native_), bytes);
}

TEST_F(PrefsFile, ReadOnlyFileIsReadButNotRewritten) {
  const std::string bytes = "[Player]\r\nMixBasses = 1\r\n";
  PutBytes(native_, bytes);
  // The folder is still writable here; only the file is read-only, and its bytes must still stay
  // unchanged.
  std::filesystem::permissions(native_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("Player");
  EXPECT_EQ(os::ReadPreferenceLong("MixBasses", 0), 1);
  os::WritePreferenceLong("MixBasses", 0);
  os::ClosePreferences();
  EXPECT_EQ(GetBytes(native_), bytes);
  std::filesystem::permissions(native_, std::filesystem::perms::owner_all);
}

// Each thread has its own open file: a second thread's open, writes and close
// neither see nor disturb this thread's.
TEST_F(PrefsFile, OpenFileIsPerThread) {
  const std::string other_native = native_ + ".other";
  std::string other = path_ + ".other";
  PutBytes(native_, "[G]\r\nK = main\r\n");
  PutBytes(other_native, "[G]\r\nK = other\r\n");
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("G");
  std::string seen_by_thread;
  std::thread t([&] {
    // A new thread has no open file yet, so it gets the default "none".
    seen_by_thread = os::ReadPreferenceString("K", "none");  // nothing open here yet
    os::OpenPreferences(other);
    os::PreferenceGroup("G");
    seen_by_thread += "," + os::ReadPreferenceString("K", "none");
    os::WritePreferenceString("K", "changed");
    os::ClosePreferences();
  });
  t.join();
  EXPECT_EQ(seen_by_thread, "none,other");
  EXPECT_EQ(os::ReadPreferenceString("K", "none"), "main");
  os::ClosePreferences();
  EXPECT_EQ(GetBytes(native_), "[G]\r\nK = main\r\n");
  // Only the other thread's file is rewritten, with the mark added; the main file stays as it was
  // because this thread wrote nothing.
  EXPECT_EQ(GetBytes(other_native), std::string(kBom) + "\r\n[G]\r\nK = changed\r\n");
}

// A comma-decimal process locale changes neither reading nor writing.
TEST_F(PrefsFile, NumbersIgnoreTheProcessLocale) {
  LocaleRestore restore;
  try {
    // std::locale throws runtime_error when the named locale is not installed, and the test is
    // then skipped.
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (tools/packages.sh adds it)";
  }
  PutBytes(native_, "[Player]\r\nBpmRange = 2.5\r\nComma = 2,5\r\n");
  ASSERT_TRUE(os::OpenPreferences(path_));
  os::PreferenceGroup("Player");
  // Under a comma-decimal locale, "2.5" still reads 2.5 and "2,5" still stops at the comma.
  EXPECT_EQ(os::ReadPreferenceDouble("BpmRange", 0), 2.5);
  EXPECT_EQ(os::ReadPreferenceDouble("Comma", 0), 2.0);
  os::WritePreferenceFloat("BpmRange", 3.25);
  os::ClosePreferences();
  // The float is written with a point, and the untouched Comma line keeps its bytes.
  EXPECT_EQ(GetBytes(native_), std::string(kBom) + "\r\n[Player]\r\nBpmRange = 3.250000\r\nComma = 2,5\r\n");
}
