// Rendering a mix to a file: what the encoder program receives is the mix
// that playback plays, sample for sample (two transitions with a prestart, a
// loop, fades, a skip, the gain control, the beat filter and a jingle); a
// failed encoder start leaves playback as it was; after a render the mix
// stands at row 0 again on a new playback mixer.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "device_capture.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/render_mix.h"
#include "player/mix/transition_callbacks.h"
#include "player/on_air/status_tick.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"
#include "player/windows/main_window.h"
#include "device_capture.h"
#include "transition_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr double kShortBeat = 0.05;

// The 16-bit sample the encoder makes of a mixed float sample.
int16_t ToPcm16(float v) { return static_cast<int16_t>(std::clamp(std::nearbyint(v * 32768.0f), -32768.0f, 32767.0f)); }

std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RenderMixTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    // Playback must keep every transition to equal the render, also when the
    // machine running the tests starves the preparation thread.
    SetMixPointWait(std::chrono::minutes(1));
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // A stand-in encoder first on PATH: it stores its standard input in the
    // file named by its last argument.
    fs::create_directories(folder_ + "bin");
    const std::string lame = folder_ + "bin/lame";
    std::ofstream(lame) << "#!/bin/sh\nfor last; do :; done\nexec cat > \"$last\"\n";
    fs::permissions(lame, fs::perms::owner_all);
  }
  void TearDown() override {
    SetMixPointWait(kMixPointWait);
    ::setenv("PATH", oldPath_.c_str(), 1);
    TransitionTest::TearDown();
  }
  void StandInFirstOnPath() { ::setenv("PATH", (folder_ + "bin:" + oldPath_).c_str(), 1); }

  // PrepareRichMix: three songs at three rates; the first jumps a skip and
  // hands over to a prestarted, looped, faded-in song, whose break has a
  // jingle laid over it and a mute before the third song.
  void PrepareRichMix(bool decoding) {
    MixSettings.BeatFilter = 1;
    MixSettings.Damp = 1;
    WriteJingle("cont.wav", 1.5, {{0.2, 0, 0.3f}, {1.2, 1, 0.3f}});
    FixtureSong a = EvenSong(1.0, 0, kShortBeat, 1.0);
    a.breakfade = 1;
    a.breakcontinue = 0.2;
    a.length += 0.2;
    a.skipstart = 0.1;
    a.skipend = 0.9;
    a.clicks.push_back({0.5, 0, 0.5f});  // inside the skip: never heard
    FixtureSong b = EvenSong(1.03, 1, kShortBeat, 0.3);
    b.introfade = 1;
    b.introprefix = 0.3;
    const double fileBeat = kShortBeat * 1.03;
    b.introloopstart = b.introstart + 8 * fileBeat;
    b.introloopend = b.introstart + 16 * fileBeat;
    b.introlooprepeat = 1;
    CutSection(b, true, 24, fileBeat);
    b.breakmute = 0.3;
    FixtureSong c = EvenSong(0.97, 0, kShortBeat);
    PrepareMix(AddSongs({a, b, c}), decoding);
    LayJingle("2");
  }

  // RenderToFile: the render of the prepared mix as the player runs it.
  bool RenderToFile(const std::string& file) {
    if (!StartRender(os::SystemPath(file))) return false;
    std::thread render(RenderMixThread);
    render.join();
    FinishRender();
    return true;
  }

  uint32_t Mixer() {
    auto lock = LockEngine();
    return MixerHandle;
  }

  // ExpectTheDeviceGotTheEncodersSamples: once the mix played on the disk
  // device is released and the engine is back on its dummy output, what the
  // device captured against the encoder's 16-bit samples in `pcm`.
  void ExpectTheDeviceGotTheEncodersSamples(const std::string& pcm, const std::string& capture) {
    ReleaseMix();
    ASSERT_TRUE(BASS_Free());
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    std::vector<int16_t> rendered(pcm.size() / 2);
    std::memcpy(rendered.data(), pcm.data(), rendered.size() * 2);
    std::vector<int16_t> device;
    for (float sample : ReadCapture(capture)) device.push_back(ToPcm16(sample));
    ExpectSameFromFirstSound(rendered, device);
  }

  std::string oldPath_;
};

TEST_F(RenderMixTest, TheEncoderReceivesTheMixThatPlaybackPlays) {
  PrepareRichMix(true);
  const std::vector<float> mix = Render(1024);
  ASSERT_GT(mix.size(), static_cast<size_t>(Frames(8.0)) * 2);
  ReleaseMix();

  StandInFirstOnPath();
  PrepareRichMix(false);
  const uint32_t playback = Mixer();
  RegenerateFlag = 1;  // as if the render had passed the reserved row
  const std::string file = folder_ + "mix.mp3";
  ASSERT_TRUE(RenderToFile(file));

  const std::string pcm = ReadFile(file);
  ASSERT_EQ(pcm.size(), mix.size() * 2) << "the encoder got another length of audio";
  size_t differing = 0, firstDiff = 0;
  for (size_t i = 0; i < mix.size(); ++i) {
    int16_t got = 0;
    std::memcpy(&got, pcm.data() + i * 2, 2);
    if (got != ToPcm16(mix[i])) {
      if (differing == 0) firstDiff = i;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << "first difference at sample " << firstDiff;

  // Playback stands at row 0 again, on a new paused mixer, with nothing pending.
  EXPECT_EQ(RegenerateFlag.load(), 0);
  EXPECT_EQ(RenderProgress(), -1);
  const uint32_t after = Mixer();
  EXPECT_NE(after, playback);
  EXPECT_NE(BASS_ChannelIsActive(after), BASS_ACTIVE_PLAYING);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 0);
  EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, 1);
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, 2);
}

// The same against the output device itself: the playing mixer, captured by
// SDL's disk audio driver, sends what the encoder received.
TEST_F(RenderMixTest, TheEncoderReceivesWhatThePlayingMixerSendsToTheDevice) {
  StandInFirstOnPath();
  PrepareRichMix(false);
  const std::string file = folder_ + "mix.mp3";
  ASSERT_TRUE(RenderToFile(file));
  const std::string pcm = ReadFile(file);
  ReleaseMix();

  const std::string capture = folder_ + "device.raw";
  bool started = false;
  ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
  if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
  PrepareRichMix(false);
  const uint32_t mixer = Mixer();
  ASSERT_TRUE(BASS_ChannelPlay(mixer, TRUE));
  PlayToEnd(mixer);  // the mix is about 12 s long and plays in real time
  ExpectTheDeviceGotTheEncodersSamples(pcm, capture);
}

// The playlist builder lays jingles on several rows of a six-song mix. While
// the mix plays, the status tick publishes each song's jingle as the main
// loop runs it; a render takes the playing row's at each mix point: the
// rendered file holds every jingle that playback plays, at the same place.
TEST_F(RenderMixTest, JinglesOfThePlaylistAreRenderedAsPlaybackPlaysThem) {
  WriteJingle("end.wav", 0.8, {{0.3, 1, 0.3f}});
  WriteJingle("cont.wav", 1.5, {{0.2, 0, 0.3f}, {1.2, 1, 0.3f}});
  std::vector<FixtureSong> songs;
  for (int i = 0; i < 6; ++i) {
    songs.push_back(EvenSong(1.0, i % 2, kShortBeat));
    LengthenBody(songs.back(), 2.5);  // time for the tick before each mix point
  }
  // The same playlist, jingles included, for both runs.
  auto prepare = [&](bool decoding) {
    JingleIds = {1, 2};
    JingleCount = 2;
    JinglesOnFlag = 1;
    MixSettings.JingleInterval = 0;
    os::SeedRandom(11);
    PrepareMix(AddSongs(songs), decoding);
    std::vector<std::string> column;
    for (int64_t row = 0; row < PlaylistTableRowCount(); ++row) column.push_back(PlaylistCell(row, kColJingle));
    return column;
  };
  auto jingleStarts = [this] {
    int n = 0;
    for (const EngineCall& c : Calls()) n += (c.what == "sync" && c.proc == reinterpret_cast<void*>(&OnJingleStartSync));
    return n;
  };

  StandInFirstOnPath();
  const std::vector<std::string> jingles = prepare(false);
  ASSERT_EQ(std::count_if(jingles.begin(), jingles.end(), [](const std::string& j) { return j != " "; }), 2);
  const std::string file = folder_ + "mix.mp3";
  ASSERT_TRUE(RenderToFile(file));
  EXPECT_EQ(jingleStarts(), 2) << "the render laid another number of jingles";
  const std::string pcm = ReadFile(file);
  ReleaseMix();

  const std::string capture = folder_ + "device.raw";
  bool started = false;
  ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
  if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
  PathConfig.WwwPath = os::SystemPath(folder_);
  ResetScaleFactors();
  SetWindowScale(1, 1, 1, 1);
  SetGadgetScale(1, 1, 1, 0.9f, 1);
  CreateMainWindow();
  ASSERT_EQ(prepare(false), jingles);
  const uint32_t mixer = Mixer();
  ASSERT_TRUE(BASS_ChannelPlay(mixer, TRUE));
  // The main loop's status timer, until the last song plays (whose end the
  // tick would answer by pausing the mixer).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (BASS_ChannelIsActive(mixer) != BASS_ACTIVE_STOPPED && std::chrono::steady_clock::now() < limit) {
    int64_t row = 0;
    {
      auto lock = LockEngine();
      row = PlaylistPos;
    }
    if (BusyFlag.load() == 0 && row < static_cast<int64_t>(songs.size()) - 1) UpdatePlayerStatus();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Stopped means the device has taken the last frames (the capture has them
  // once the engine is freed) and every mix-time callback has run.
  EXPECT_EQ(jingleStarts(), 4) << "playback laid another number of jingles";
  gui::CloseWindow(kMainWindow);
  ExpectTheDeviceGotTheEncodersSamples(pcm, capture);
}

// Without an encoder program nothing changes: the mix plays as prepared.
TEST_F(RenderMixTest, AFailedEncoderStartLeavesPlaybackAsItWas) {
  PrepareRichMix(true);
  const std::vector<float> mix = Render(1024);
  ReleaseMix();

  ::setenv("PATH", (folder_ + "nothing-here").c_str(), 1);
  PrepareRichMix(true);
  const uint32_t playback = Mixer();
  const std::string file = folder_ + "mix.mp3";
  EXPECT_FALSE(StartRender(os::SystemPath(file), 100));
  ::setenv("PATH", oldPath_.c_str(), 1);
  EXPECT_EQ(Mixer(), playback);
  EXPECT_EQ(RenderProgress(), -1);
  EXPECT_EQ(Render(1024), mix);
}

// The real encoder writes an MP3 that decodes to the mix's length: within one
// MP3 frame plus the encoder's delay, whether or not the decoder drops them.
TEST_F(RenderMixTest, TheRealEncoderWritesAnMp3OfTheMixLength) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame program installed";
  PrepareRichMix(true);
  const std::vector<float> mix = Render(1024);
  ReleaseMix();

  PrepareRichMix(false);
  const std::string file = folder_ + "mix.mp3";
  ASSERT_TRUE(RenderToFile(file));
  const HSTREAM mp3 = BASS_StreamCreateFile(FALSE, file.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  ASSERT_NE(mp3, 0u) << "the file does not decode";
  const double frames = static_cast<double>(BASS_ChannelGetLength(mp3, BASS_POS_BYTE)) / 8.0;
  BASS_StreamFree(mp3);
  const double expected = static_cast<double>(mix.size() / 2);
  EXPECT_NEAR(frames, expected, 1152 + 1105) << "frames decoded against frames mixed";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 320000 / 8 * 8);  // about 320 kbit/s over the mix's 8 s or more
}

}  // namespace
