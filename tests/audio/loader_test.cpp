// The loaders against the built engine libraries and stand-ins reporting
// other versions; calls through the process-wide entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/audio_library.h"
#include "platform/os/native_path.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/editor_fixture.h"

namespace {

// EngineFile gives the path of a built engine library in the bin folder's un4seen subfolder, with
// forward slashes.
std::string EngineFile(const std::string& name) { return std::string(ORVELLO_BIN_DIR) + "/un4seen/" + name; }
// FakeFile gives the library built for one version tag, e.g. FakeFile("core_2_4_10_0", "bass.dll")
// is <fakes>/core_2_4_10_0/bass.dll.
std::string FakeFile(const std::string& tag, const std::string& name) {
  return std::string(ORVELLO_AUDIO_FAKES) + "/" + tag + "/" + name;
}
// As the programs pass it: the folder in the system's backslash form.
std::string SystemForm(const std::string& native) {
  // Every forward slash becomes a backslash: "/tmp/a/bass.dll" becomes "\tmp\a\bass.dll".
  std::string s = native;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// CloseAll closes all four slots, so every test and every version case starts with nothing loaded.
void CloseAll() {
  CloseLibrarySlot0();
  CloseLibrarySlot1();
  CloseLibrarySlot2();
  CloseLibrarySlot3();
}

class LoaderTest : public ::testing::Test {
 protected:
  // SetUp and TearDown both reset the program to Player, so a test that switches to Collection or
  // Jingles cannot change the slots used by the next test.
  void SetUp() override {
    CloseAll();
    SetLibraryProgram(LibraryProgram::Player);
  }
  void TearDown() override {
    CloseAll();
    SetLibraryProgram(LibraryProgram::Player);
  }
};

// A VersionCase names the version folder and file, the loader, the slot that loader fills under
// the Player program, and the expected result (1 loaded, 0 refused).
struct VersionCase {
  const char* tag;
  const char* file;
  int (*loader)(std::string_view);
  int slot;
  int expected;
};

TEST_F(LoaderTest, VersionRangesDecideWhetherALibraryLoads) {
  const VersionCase cases[] = {
      {"core_2_4_10_0", "bass.dll", LoadBassLibrary, 1, 1},
      {"core_2_4_9_255", "bass.dll", LoadBassLibrary, 1, 0},
      {"core_2_5_0_0", "bass.dll", LoadBassLibrary, 1, 0},
      {"core_3_0_0_0", "bass.dll", LoadBassLibrary, 1, 0},
      {"core_without_version", "bass.dll", LoadBassLibrary, 1, 0},
      {"mixer_2_4_7_9", "bassmix.dll", LoadBassMixLibrary, 2, 1},
      {"mixer_2_4_7_8", "bassmix.dll", LoadBassMixLibrary, 2, 0},
      {"encoder_2_4_11_0", "bassenc.dll", LoadBassEncLibrary, 0, 1},
      {"encoder_2_4_10_255", "bassenc.dll", LoadBassEncLibrary, 0, 0},
      {"effects_1_0_0_0", "bass_fx.dll", LoadBassFxLibrary, 3, 1},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.tag);
    // Each loader gets the path in backslash form, as the programs pass it.
    EXPECT_EQ(c.loader(SystemForm(FakeFile(c.tag, c.file))), c.expected);
    // The slot must be open exactly when the loader returned 1, so a refused version leaves its
    // slot closed.
    EXPECT_EQ(LibrarySlots.slot[c.slot].IsOpen(), c.expected == 1);
    // The slots are closed between cases because a load into an open slot returns 0.
    CloseAll();
  }
}

TEST_F(LoaderTest, TagsLibraryOfAnyVersionLoadsIntoTheCollectionSlot) {
  // Under the Collection program the tags library fills slot 1 and is accepted at any version,
  // even 0.0.0.1.
  SetLibraryProgram(LibraryProgram::Collection);
  EXPECT_EQ(LoadTagsLibrary(FakeFile("tags_0_0_0_1", "tags.dll")), 1);
  EXPECT_TRUE(LibrarySlots.slot[1].IsOpen());
  ASSERT_NE(TAGS_GetVersion, nullptr);
  EXPECT_EQ(TAGS_GetVersion(), 1u);
}

TEST_F(LoaderTest, AfterARefusedVersionTheSameLoaderCanLoadAgain) {
  // A refusal leaves no state behind, so the same loader then loads the built library into the
  // same slot.
  EXPECT_EQ(LoadBassLibrary(FakeFile("core_2_4_9_255", "bass.dll")), 0);
  EXPECT_FALSE(LibrarySlots.slot[1].IsOpen());
  EXPECT_EQ(LoadBassLibrary(EngineFile("bass.dll")), 1);
}

TEST_F(LoaderTest, MissingOrBrokenFilesAndOpenSlotsGiveZero) {
  std::string dir = audio_test::ScratchFolder("loader_broken");
  // This file exists but holds text rather than a library, so it tests a broken file as opposed to
  // the missing one on the next line.
  std::ofstream(dir + "/bass.dll") << "not a library\n";
  EXPECT_EQ(LoadBassLibrary(dir + "/nothing.dll"), 0);
  EXPECT_EQ(LoadBassLibrary(dir + "/bass.dll"), 0);
  EXPECT_FALSE(LibrarySlots.slot[1].IsOpen());
  ASSERT_EQ(LoadBassLibrary(EngineFile("bass.dll")), 1);
  // A second load into the open slot changes nothing.
  EXPECT_EQ(LoadBassLibrary(FakeFile("core_2_4_10_0", "bass.dll")), 0);
  EXPECT_EQ(BASS_GetVersion(), kAudioCoreVersion);
  std::filesystem::remove_all(dir);
}

TEST_F(LoaderTest, EachProgramUsesItsSlots) {
  // Under Jingles the core loads into slot 0, where the Player program uses slot 1.
  SetLibraryProgram(LibraryProgram::Jingles);
  ASSERT_EQ(LoadBassLibrary(EngineFile("bass.dll")), 1);
  EXPECT_TRUE(LibrarySlots.slot[0].IsOpen());
  CloseAll();
  SetLibraryProgram(LibraryProgram::Collection);
  // Under Collection the core, tags and effects libraries fill slots 0, 1 and 2, and slot 3 stays
  // closed.
  ASSERT_EQ(LoadBassLibrary(EngineFile("bass.dll")), 1);
  ASSERT_EQ(LoadTagsLibrary(EngineFile("tags.dll")), 1);
  ASSERT_EQ(LoadBassFxLibrary(EngineFile("bass_fx.dll")), 1);
  EXPECT_TRUE(LibrarySlots.slot[0].IsOpen());
  EXPECT_TRUE(LibrarySlots.slot[1].IsOpen());
  EXPECT_TRUE(LibrarySlots.slot[2].IsOpen());
  EXPECT_FALSE(LibrarySlots.slot[3].IsOpen());
  // Closing slot 0 here returns 0 and leaves the slot closed.
  EXPECT_EQ(CloseLibrarySlot0(), 0);
  EXPECT_FALSE(LibrarySlots.slot[0].IsOpen());
}

// The player's four libraries load from the program folder and share one
// engine: the encoder add-on encodes what the mixer's puller takes, and its
// calls the player never makes fail cleanly.
TEST_F(LoaderTest, PlayerLibrariesShareOneEngine) {
  // The folder ends in a backslash so the file names below can be appended directly.
  const std::string folder = SystemForm(std::string(ORVELLO_BIN_DIR) + "/");
  ASSERT_EQ(LoadBassLibrary(folder + "un4seen\\bass.dll"), 1);
  ASSERT_EQ(LoadBassMixLibrary(folder + "un4seen\\bassmix.dll"), 1);
  ASSERT_EQ(LoadBassEncLibrary(folder + "un4seen\\bassenc.dll"), 1);
  ASSERT_EQ(LoadBassFxLibrary(folder + "un4seen\\bass_fx.dll"), 1);
  ASSERT_NE(BASS_FX_BPM_DecodeGet, nullptr);
  ASSERT_NE(BASS_Mixer_ChannelSetSync, nullptr);
  ASSERT_NE(BASS_Encode_ServerKick, nullptr);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5));
  // A volume of 90 is refused and leaves the level at 1, while 0.5 is accepted and read back
  // exactly.
  EXPECT_FALSE(BASS_SetVolume(90.0f));
  EXPECT_EQ(BASS_GetVolume(), 1.0f);
  EXPECT_TRUE(BASS_SetVolume(0.5f));
  EXPECT_EQ(BASS_GetVolume(), 0.5f);

  std::string dir = audio_test::ScratchFolder("loader_player");
  ASSERT_TRUE(audio_test::WriteAudio(dir + "/dc.wav", audio_test::Constant(4410, 0.5f, 0.5f), 44100));
  // The separator before the file name is doubled, and the engine must still open the file.
  std::string path = SystemForm(dir) + "\\\\dc.wav";
  HSTREAM s = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0x80220100);
  ASSERT_NE(s, 0u);
  // 4410 frames at 44100 Hz are exactly 0.1 seconds.
  EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(s, BASS_ChannelGetLength(s, BASS_POS_BYTE)), 0.1);
  HSTREAM mixer = BASS_Mixer_StreamCreate(44100, 2, 0x80210000);
  ASSERT_NE(mixer, 0u);
  ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, s, 0x840000));
  const std::string mp3 = dir + "/mix.mp3";
  // lame reads raw PCM from standard input ("-") at 44.1 kHz and writes joint-stereo 320 kbit/s
  // MP3 to the given file.
  const std::string command = "lame -r -s 44.1 -m j -b 320 - \"" + SystemForm(mp3) + "\"";
  const HENCODE enc = BASS_Encode_Start(mixer, command.c_str(), 0x80040001, nullptr, nullptr);
  ASSERT_NE(enc, 0u);
  EXPECT_EQ(BASS_Encode_IsActive(enc), BASS_ACTIVE_PLAYING);
  // runs is static so the captureless lambda, passed as a plain function pointer, can reach it; it
  // is reset because a static keeps its value between runs.
  static int runs;
  runs = 0;
  ASSERT_NE(BASS_Mixer_ChannelSetSync(s, 0x40000000, 100 * 8, [](HSYNC, DWORD, DWORD, void*) { ++runs; }, nullptr),
            0u);
  std::vector<char> buf(1024);
  int pulls = 0;
  // The loop stops when the mixer reports stopped, with 100 pulls as a bound in case it never
  // does.
  while (BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED && pulls < 100) {
    BASS_ChannelGetData(mixer, buf.data(), 1024);
    ++pulls;
  }
  EXPECT_EQ(runs, 1);
  // 4410 frames at 4 bytes are 17640 bytes, which is 17 full 1024-byte pulls plus one short pull,
  // 18 in all.
  EXPECT_EQ(pulls, 4410 * 4 / 1024 + 1);  // the short pull that reaches the end stops it
  EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
  EXPECT_FALSE(BASS_StreamFree(s));  // freed with its end
  EXPECT_TRUE(BASS_Encode_Stop(enc));
  // The encoder's state is also reported through the mixer handle it was started on.
  EXPECT_EQ(BASS_Encode_IsActive(mixer), BASS_ACTIVE_STOPPED);
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(mp3, ec), 1000u);  // 0.1 s at 320 kbit/s, complete once stopped
  // Once stopped, the encoder refuses both a write and a server start with BASS_ERROR_NOTAVAIL.
  EXPECT_FALSE(BASS_Encode_Write(enc, buf.data(), 4));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  EXPECT_EQ(BASS_Encode_ServerInit(enc, "8000", 0, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
  // Slots 1 and 2 are closed here; TearDown closes any others.
  EXPECT_TRUE(BASS_Free());
  CloseLibrarySlot1();
  CloseLibrarySlot2();
  std::filesystem::remove_all(dir);
}

// The slots are the program's, reached by its GUI thread alone: a load or a
// close on another thread stops at its assert instead of touching them.
TEST(LoaderContracts, LoadingAndClosingRunOnTheGuiThreadOnly) {
  // Each lambda is run off the GUI thread and is expected to stop at the thread assert.
  test_support::ExpectGuiThreadOnly({
      {"loader", [] { (void)LoadBassLibrary(EngineFile("bass.dll")); }},
      {"closer", [] { CloseLibrarySlot1(); }},
  });
}

}  // namespace
