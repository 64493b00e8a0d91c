// The player on air: a generated demo collection played through the real
// audio engine (dummy output), broadcast by the program folder's LAME to a
// real icecast2 on 127.0.0.1, with the status tick publishing each song to
// the server and to a local song-update server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/render_mix.h"
#include "player/on_air/broadcast_restart.h"
#include "player/on_air/song_update.h"
#include "player/on_air/status_text.h"
#include "player/on_air/status_tick.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/settings_window.h"
#include "player/songs/playlist_building.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "tests/audio/icecast_server.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tests/support/process_census.h"
#include "tests/support/program_run.h"

namespace gui::detail {
void ResetDialogScript();
}

namespace {

using test_support::ChildProgramPids;
using test_support::CountChildPrograms;
using test_support::CountSocketsToPort;
using test_support::CountThreads;

// A local HTTP server that records the request head of each connection and
// answers "200 OK", or, when `silent`, keeps the connection open unanswered.
class SongUpdateServer {
 public:
  explicit SongUpdateServer(bool silent) : silent_(silent) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(listen_fd_, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SongUpdateServer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listen_fd_);
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(head);
      }
      if (silent_) {
        held_.push_back(fd);
        continue;
      }
      const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK";
      (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  bool silent_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<int> held_;  // server thread only
};


uint32_t Encoder() {
  auto lock = LockEngine();
  return EncoderHandle;
}

int32_t Connected() {
  auto lock = LockEngine();
  return CastConnected;
}

// Settled: the broadcast worker has ended its attempt and the GUI thread has
// taken its outcome (its box shown), within `ms`.
bool Settled(int64_t ms) {
  return KeepGuiBusy(ms, [] { return !BroadcastRestartPending(); });
}

// RunTicks: the main loop's share for at most `ms`: events, and the status
// tick every 500 ms while the mix is not paused; until `done()` holds.
template <typename Done>
bool RunTicks(int64_t ms, Done done) {
  const int64_t until = os::SteadyMillis() + ms;
  int64_t next = 0;
  while (os::SteadyMillis() < until) {
    if (os::SteadyMillis() >= next) {
      if (BusyFlag == 0) UpdatePlayerStatus();
      next = os::SteadyMillis() + 500;
    }
    if (KeepGuiBusy(20, done)) return true;
  }
  return done();
}

// ToSongEnd: moves the current song close to its mix point and then close to
// its end, so the mixing thread hands over to the next row's song; then the
// status tick publishes it.
void ToSongEnd() {
  const int64_t row = LivePos();
  const SongRecord current = LiveDeck(true);
  BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, current.breakstart - 0.2),
                                BASS_POS_BYTE);
  ASSERT_TRUE(KeepGuiBusy(5000, [] { return MixingFlag.load() == 1; }));
  const double end = current.breakend + current.breakcontinue - 0.025;
  BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, end - 0.2),
                                BASS_POS_BYTE);
  // The song is new to the tick once the deck after it is ready.
  ASSERT_TRUE(KeepGuiBusy(5000, [row] { return LivePos() == row + 1 && NewSongFlag.load() == 1; }));
  ASSERT_EQ(MixingFlag.load(), 0);
  UpdatePlayerStatus();
}

// HoldSong: the current song goes back to its start while it is within ten
// seconds of its mix point, so that the mix plays on (a short song would
// otherwise reach the end of the mix) for as long as a test waits.
void HoldSong() {
  const SongRecord current = LiveDeck(true);
  if (current.channel == 0 || MixingFlag.load() != 0) return;
  const QWORD at = BASS_Mixer_ChannelGetPosition(current.channel, BASS_POS_BYTE);
  if (at == QWORD(-1) || BASS_ChannelBytes2Seconds(current.channel, at) < current.breakstart - 10) return;
  BASS_Mixer_ChannelSetPosition(current.channel, 0, BASS_POS_BYTE);
}

std::string ExpectedTitle() {
  const SongRecord s = LiveDeck(true);
  return CastTitle(s, InfoText(s));
}

class BroadcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string audio = os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\";
    for (const char* lib : {"bass.dll", "bassmix.dll", "bassenc.dll", "bass_fx.dll"}) {
      if (!std::filesystem::exists(os::NativePath(audio + lib))) GTEST_SKIP() << "the audio engine is not built";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(ORVELLO_TEST_TMP) / "player" / (std::string(info->name()) + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir_.string(), 6, 5, collection_));

    ResetPlayerState();
    ResetPathConfig();
    PlayerCommandLine.clear();
    PathConfig.MusicPath = collection_.roots.music;
    PathConfig.SleevesPath = collection_.roots.sleeves;
    std::filesystem::create_directories(dir_ / "www");
    PathConfig.WwwPath = os::SystemPath((dir_ / "www").string()) + "\\";
    MixSettings = MixSettingsAtStartup();
    MixSettings.MixSequence = "1,2,3,4,5,6";
    BroadcastCommand = "\"" + os::SystemPath(ORVELLO_BIN_DIR) + "\\lame\" -r -s 44100 -V 0 -";
    ASSERT_TRUE(OpenSongDatabase(collection_.data_folder + "database.sqlite"));
    ReadDbBpmBounds();
    ASSERT_EQ(LoadBassLibrary(audio + "bass.dll"), 1);
    ASSERT_EQ(LoadBassMixLibrary(audio + "bassmix.dll"), 1);
    ASSERT_EQ(LoadBassEncLibrary(audio + "bassenc.dll"), 1);
    ASSERT_EQ(LoadBassFxLibrary(audio + "bass_fx.dll"), 1);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);
    ResetScaleFactors();
    SetWindowScale(1, 1, 1, 1);
    SetGadgetScale(1, 1, 1, 0.9f, 1);
    logPath_ = (dir_ / "dialogs.log").string();
    settingsPath_ = (dir_ / "settings.txt").string();
    setenv("ORVELLO_UI_LOG", logPath_.c_str(), 1);
    unsetenv("ORVELLO_UI_SCRIPT");
    gui::detail::ResetDialogScript();
    SetSettingsWindowFile(os::SystemPath(settingsPath_));
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    gui::CloseWindow(kMainWindow);
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    // No song end posts a preparation once the mixer stands; the one under
    // way reads the settings reset below.
    BASS_ChannelStop(mixer);
    StopDeckPreparation();
    StopBroadcastRestarts();  // a restart still connecting works on the mixer freed below
    CloseSongDatabase();
    BASS_Encode_Stop(Encoder());
    BASS_StreamFree(mixer);
    BASS_Free();
    CloseLibrarySlot0();
    CloseLibrarySlot1();
    CloseLibrarySlot2();
    CloseLibrarySlot3();
    MixSettings = MixSettingsAtStartup();
    SetSettingsWindowFile("");
    unsetenv("ORVELLO_UI_LOG");
    unsetenv("ORVELLO_UI_SCRIPT");
    gui::detail::ResetDialogScript();
    std::filesystem::remove_all(dir_);
  }
  void Broadcast(const std::string& server, const std::string& password, const std::string& updateUrl) {
    MixSettings.Broadcast = 1;
    MixSettings.RadioServer = server;
    MixSettings.RadioLogin = password;
    MixSettings.RadioName = "Orvello test radio";
    MixSettings.RadioGenre = "House";
    MixSettings.RadioBitrate = "192";
    MixSettings.RadioSongUpdateURL = updateUrl;
  }
  // LiveMount: the "/live" mount of the test's icecast2, as the Server field
  // names it.
  static std::string LiveMount(const audio_test::IcecastServer& server) {
    return "127.0.0.1:" + std::to_string(server.HttpPort()) + "/live";
  }
  // StartMixOnAir: broadcasting to `server`'s "/live" mount with its password
  // and `updateUrl`, a new mix started in the main window and its broadcast
  // attempt ended.
  void StartMixOnAir(const audio_test::IcecastServer& server, const std::string& updateUrl = "") {
    Broadcast(LiveMount(server), audio_test::IcecastServer::kPassword, updateUrl);
    CreateMainWindow();
    StartNewMix();
    ASSERT_TRUE(Settled(15000));
  }
  // ApplyBroadcast: "New", the "Broadcast" box and the server's fields, "Apply".
  void ApplyBroadcast(bool on, const std::string& server, const std::string& password) {
    OnNewMixButton();
    gui::SetGadgetState(kSetBroadcast, on ? 1 : 0);
    gui::SetGadgetText(kSetServer, server);
    gui::SetGadgetText(kSetLogin, password);
    gui::SetGadgetText(kSetStation, "Orvello test radio");
    ApplyMixSettings();
  }
  // Script: the dialogs' answers, in order.
  void Script(const std::string& lines) {
    const std::string path = (dir_ / "dialogs.script").string();
    std::ofstream(path) << lines;
    setenv("ORVELLO_UI_SCRIPT", path.c_str(), 1);
    gui::detail::ResetDialogScript();
  }
  std::string DialogLog() { return test_support::ReadFile(logPath_); }

  std::filesystem::path dir_;
  demo::DemoCollection collection_;
  bool started_ = false;
  std::string logPath_, settingsPath_;
};

// On air: the server shows each song's title in its form and a listener
// receives MP3 of the mix; the song-update server gets each title encoded.
// The server dies mid-broadcast: the mix plays on; it comes back: the next
// song restarts the encoder and the title is there again.
TEST_F(BroadcastTest, MixOnAirWithTitlesSongUpdatesAndAServerThatComesBack) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  SongUpdateServer updates(false);
  ASSERT_NO_FATAL_FAILURE(StartMixOnAir(server, updates.Url("/update?key=k1")));
  ASSERT_NE(Encoder(), 0u);
  ASSERT_EQ(Connected(), 1);
  EXPECT_EQ(MixSettings.Broadcast, 1);
  OnPlayPauseButton();
  UpdatePlayerStatus();

  const std::string first = ExpectedTitle();
  EXPECT_NE(first.find(" - "), std::string::npos);
  EXPECT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == first; }))
      << server.Title("/live").value_or("(none)") << " instead of " << first;
  ASSERT_TRUE(KeepGuiBusy(10000, [&] { return !updates.Requests().empty(); }));
  const std::string request = updates.Requests()[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            "GET /update?key=k1&mode=updinfo&song=" + SongUpdateTitleEncoded(first) + " HTTP/1.1");
  EXPECT_NE(request.find("User-Agent: Mozilla/5.0 Gecko/41.0 Firefox/41.0\r\n"), std::string::npos);
  const std::string heard = server.Listen("/live", 20000, 10000);
  ASSERT_EQ(heard.size(), 20000u);
  EXPECT_GT(audio_test::DecodedPeak(heard), 0.05f);

  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  const std::string second = ExpectedTitle();
  EXPECT_NE(second, first);
  EXPECT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == second; }))
      << server.Title("/live").value_or("(none)");
  EXPECT_TRUE(KeepGuiBusy(10000, [&] { return updates.Requests().size() == 2; }));

  const uint32_t before = Encoder();
  server.Stop();
  EXPECT_TRUE(KeepGuiBusy(15000, [&] { return BASS_Encode_IsActive(before) == BASS_ACTIVE_STOPPED; }));
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  EXPECT_EQ(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  ASSERT_TRUE(server.Start()) << server.Failure();
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  EXPECT_TRUE(KeepGuiBusy(15000, [] { return !BroadcastRestartPending(); }));
  EXPECT_NE(Encoder(), before);
  EXPECT_EQ(BASS_Encode_IsActive(Encoder()), BASS_ACTIVE_PLAYING);
  const std::string third = ExpectedTitle();
  EXPECT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == third; }))
      << server.Title("/live").value_or("(none)");
  EXPECT_EQ(MixSettings.Broadcast, 1);
}

// A song-update server that never answers holds up neither the tick nor the
// next request: the tick returns while the request still waits.
TEST_F(BroadcastTest, SilentSongUpdateServerHoldsNothingUp) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  SongUpdateServer silent(true);
  Broadcast(LiveMount(server), audio_test::IcecastServer::kPassword, silent.Url("/hang?"));
  CreateMainWindow();
  StartNewMix();
  OnPlayPauseButton();
  UpdatePlayerStatus();
  ASSERT_TRUE(KeepGuiBusy(10000, [&] { return silent.Requests().size() == 1; }));
  EXPECT_FALSE(SongUpdatesSettled());
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());  // the tick of the next song runs while the first request hangs
  EXPECT_EQ(silent.Requests().size(), 1u);
  EXPECT_EQ(gui::GetGadgetText(kGadgetSongLabel), LiveDeck(true).artist + " - " + LiveDeck(true).title);
}

// A server that takes the connection but never answers: the status tick's
// restart connects off the GUI thread, so the tick returns while it waits,
// and the next song's tick starts no second attempt beside it. The attempt
// fails quietly and broadcasting stays on for a later song.
TEST_F(BroadcastTest, RestartToAServerThatNeverAnswersLeavesTheTickRunning) {
  SongUpdateServer blackHole(true);
  CreateMainWindow();
  StartNewMix();  // not broadcasting yet: no encoder, so the next song's tick restarts one
  ASSERT_EQ(Encoder(), 0u);
  OnPlayPauseButton();
  UpdatePlayerStatus();
  Broadcast("127.0.0.1:" + blackHole.Url("").substr(std::string("http://127.0.0.1:").size()) + "/live", "hackme",
            "");

  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  EXPECT_TRUE(BroadcastRestartPending());  // the tick returned before the server could answer
  ASSERT_TRUE(KeepGuiBusy(5000, [&] { return blackHole.Requests().size() == 1; }));
  EXPECT_TRUE(BroadcastRestartPending());
  EXPECT_EQ(gui::GetGadgetText(kGadgetSongLabel), LiveDeck(true).artist + " - " + LiveDeck(true).title);

  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  EXPECT_TRUE(BroadcastRestartPending());
  ASSERT_TRUE(KeepGuiBusy(20000, [] { return !BroadcastRestartPending(); }));
  EXPECT_EQ(blackHole.Requests().size(), 1u);
  EXPECT_EQ(BASS_Encode_IsActive(Encoder()), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(Connected(), 0);
  EXPECT_EQ(MixSettings.Broadcast, 1);
}

// A render while on air: the mix is paused, rendered to MP3 from its first
// song, and afterwards the broadcast runs from the new playback mixer: a new
// encoder, connected, the server showing the playing song's title and a
// listener receiving its audio.
TEST_F(BroadcastTest, BroadcastingGoesOnAfterARender) {
  // The render takes the "lame" on PATH: the same program the broadcast uses.
  // PATH is restored once no restart can be starting a program.
  struct PathGuard {
    std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    PathGuard() { setenv("PATH", (std::string(ORVELLO_BIN_DIR) + ":" + old).c_str(), 1); }
    ~PathGuard() {
      StopBroadcastRestarts();
      setenv("PATH", old.c_str(), 1);
    }
  } path;
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  MixSettings.MixSequence = "1,2";
  ASSERT_NO_FATAL_FAILURE(StartMixOnAir(server));
  ASSERT_EQ(Connected(), 1);
  OnPlayPauseButton();
  UpdatePlayerStatus();
  const std::string first = ExpectedTitle();
  ASSERT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == first; }));

  Script("yes\n");
  OnPlayPauseButton();  // paused
  const uint32_t before = Encoder();
  const std::string mp3 = os::SystemPath((dir_ / "render.mp3").string());
  ASSERT_TRUE(StartRender(mp3));
  std::thread(RenderMixThread).join();
  FinishRender();
  EXPECT_GT(std::filesystem::file_size(dir_ / "render.mp3"), 0u);

  OnPlayPauseButton();
  // The server may still hold the mount for the source just closed and
  // refuse the first attempt; the ticks try again, each attempt a LAME start
  // and a connection that a loaded machine can stretch to seconds, so they
  // are given a minute (the wait ends once the broadcast is back).
  ASSERT_TRUE(RunTicks(60000, [] {
    return !BroadcastRestartPending() && BASS_Encode_IsActive(Encoder()) == BASS_ACTIVE_PLAYING;
  }));
  EXPECT_NE(Encoder(), before);
  EXPECT_EQ(Connected(), 1);
  EXPECT_EQ(MixSettings.Broadcast, 1);
  const std::string title = ExpectedTitle();
  EXPECT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == title; }))
      << server.Title("/live").value_or("(none)");
  const std::string heard = server.Listen("/live", 20000, 10000);
  ASSERT_EQ(heard.size(), 20000u);
  EXPECT_GT(audio_test::DecodedPeak(heard), 0.05f);
}

// "Apply" with "Broadcast" off ends the broadcast at once: no LAME, no socket
// to the server, the mount gone within 2 s; and ten switches on and off leave
// no program, socket or thread behind.
TEST_F(BroadcastTest, SwitchingBroadcastingOffEndsItAtOnceAndLeavesNothingBehind) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  const std::string address = LiveMount(server);
  CreateMainWindow();
  StartNewMix();
  ApplyBroadcast(true, address, audio_test::IcecastServer::kPassword);
  ASSERT_TRUE(Settled(15000));
  ASSERT_EQ(Connected(), 1) << DialogLog();
  OnPlayPauseButton();
  UpdatePlayerStatus();
  const std::string first = ExpectedTitle();
  ASSERT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == first; }));
  EXPECT_EQ(CountChildPrograms("lame"), 1);

  ApplyBroadcast(false, address, audio_test::IcecastServer::kPassword);
  EXPECT_EQ(MixSettings.Broadcast, 0);
  EXPECT_EQ(CountChildPrograms("lame"), 0);
  EXPECT_EQ(CountSocketsToPort(server.HttpPort()), 0);
  EXPECT_TRUE(KeepGuiBusy(2000, [&] { return !server.Title("/live").has_value(); })) << "the mount stays";

  const int threads = CountThreads();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // A mount of its own each time: the server may take a moment to free
    // the one just left.
    const std::string mount = address + std::to_string(i);
    ApplyBroadcast(true, mount, audio_test::IcecastServer::kPassword);
    ASSERT_TRUE(Settled(15000));
    ASSERT_EQ(Connected(), 1) << DialogLog();
    ApplyBroadcast(false, mount, audio_test::IcecastServer::kPassword);
  }
  EXPECT_EQ(CountChildPrograms("lame"), 0);
  EXPECT_EQ(CountSocketsToPort(server.HttpPort()), 0);
  EXPECT_TRUE(KeepGuiBusy(2000, [&] { return CountThreads() <= threads; }))
      << CountThreads() << " threads, " << threads << " before";
  EXPECT_EQ(DialogLog(), "");
}

// The server drops a source that sends nothing (here after 3 s): a mix
// paused for 5 s loses its stream, and Play brings it back on air while the
// song paused plays on, not only with the next song.
TEST_F(BroadcastTest, APausedMixIsBackOnAirSoonAfterPlay) {
  audio_test::IcecastServer server;
  server.SetSourceTimeout(3);
  ASSERT_TRUE(server.Start()) << server.Failure();
  ASSERT_NO_FATAL_FAILURE(StartMixOnAir(server));
  ASSERT_EQ(Connected(), 1);
  OnPlayPauseButton();
  const std::string first = ExpectedTitle();
  ASSERT_TRUE(RunTicks(10000, [&] { return server.Title("/live") == first; }));

  Script("yes\n");
  OnPlayPauseButton();
  ASSERT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  const int64_t paused = os::SteadyMillis();
  EXPECT_TRUE(RunTicks(15000, [&] { return !server.Title("/live").has_value(); })) << "the server kept the source";
  RunTicks(5000 - (os::SteadyMillis() - paused), [] { return false; });

  // A listener keeps asking for the stream while the window runs.
  std::atomic<bool> heard{false};
  std::atomic<bool> stop{false};
  std::thread listener([&] {
    while (!stop && !heard) {
      if (server.Listen("/live", 2000, 300).size() == 2000) heard = true;
    }
  });
  const int64_t row = LivePos();
  OnPlayPauseButton();
  int64_t heardRow = -1;
  const bool back = RunTicks(60000, [&] {
    if (heard && heardRow < 0) heardRow = LivePos();
    return heard.load();
  });
  stop = true;
  listener.join();
  ASSERT_TRUE(back) << "no audio after Play";
  // Paused early in its song, the mix has the rest of that song to come back in.
  EXPECT_EQ(heardRow, row) << "back only with a later song";
  EXPECT_EQ(MixSettings.Broadcast, 1);
}

// A wrong password at a new mix: the "Broadcasting error" box, broadcasting
// off, and the LAME started for it is stopped.
TEST_F(BroadcastTest, AWrongPasswordAtANewMixLeavesNoEncoderRunning) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  Broadcast(LiveMount(server), "not-the-password", "");
  std::ofstream(settingsPath_, std::ios::binary) << "\xEF\xBB\xBF\r\n[Player]\r\nBroadcast = 1\r\n";
  CreateMainWindow();
  StartNewMix();
  ASSERT_TRUE(Settled(15000));
  EXPECT_EQ(DialogLog(),
            "error\tBroadcasting error\tBroadcasting failed. Please check your broadcasting settings.\tcancel\n");
  EXPECT_EQ(CountChildPrograms("lame"), 0);
  EXPECT_EQ(Encoder(), 0u);
  EXPECT_EQ(MixSettings.Broadcast, 0);
  EXPECT_NE(test_support::ReadFile(settingsPath_).find("Broadcast = 0\r\n"), std::string::npos);
}

// A server that takes the connection and never answers delays neither
// "Apply" nor the window: the new mix stands at once, and the box comes when
// the attempt has ended, with its LAME stopped and broadcasting off.
TEST_F(BroadcastTest, ApplyDoesNotWaitForAServerThatNeverAnswers) {
  SongUpdateServer blackHole(true);
  const std::string address = "127.0.0.1:" + blackHole.Url("").substr(std::string("http://127.0.0.1:").size());
  CreateMainWindow();
  StartNewMix();
  ApplyBroadcast(true, address + "/live", "hackme");
  EXPECT_EQ(SettingsWindowNumber(), -1);
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetPlayPauseButton));
  ASSERT_TRUE(KeepGuiBusy(60000, [&] { return blackHole.Requests().size() == 1; }));
  // Apply has returned while the attempt still waits for the server: its
  // connection stands until the attempt gives up after 10 s, and it would be
  // closed by now had Apply waited for it.
  EXPECT_EQ(CountSocketsToPort(blackHole.Port()), 1);
  EXPECT_TRUE(BroadcastRestartPending());
  EXPECT_EQ(DialogLog(), "");

  ASSERT_TRUE(Settled(20000));
  EXPECT_EQ(DialogLog(),
            "error\tBroadcasting error\tBroadcasting failed. Please check your broadcasting settings.\tcancel\n");
  EXPECT_EQ(CountChildPrograms("lame"), 0);
  EXPECT_EQ(MixSettings.Broadcast, 0);
  EXPECT_NE(test_support::ReadFile(settingsPath_).find("Broadcast = 0\r\n"), std::string::npos);
}

// A server that takes the source and then stops reading: once the stream has
// waited for it a few seconds it counts as dropped, and the status tick
// restarts it quietly as for any drop; once the server goes on, the stream is
// back, from one LAME, with the playing song's title and audio for a
// listener.
TEST_F(BroadcastTest, AServerThatStopsReadingIsRestartedAsADrop) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  ASSERT_NO_FATAL_FAILURE(StartMixOnAir(server));
  ASSERT_EQ(Connected(), 1);
  OnPlayPauseButton();
  UpdatePlayerStatus();
  const std::string first = ExpectedTitle();
  ASSERT_TRUE(RunTicks(60000, [&] { return server.Title("/live") == first; }));

  const uint32_t before = Encoder();
  server.Freeze();
  // The socket's buffers take the stream for a while before anything waits.
  ASSERT_TRUE(RunTicks(180000, [&] {
    HoldSong();
    return Encoder() != before || BroadcastRestartPending();
  })) << "the stream stays up while the server takes nothing";
  EXPECT_EQ(BASS_Encode_IsActive(before), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(DialogLog(), "");

  server.Thaw();
  ASSERT_TRUE(RunTicks(180000, [&] {
    HoldSong();
    return !BroadcastRestartPending() && Encoder() != before && BASS_Encode_IsActive(Encoder()) == BASS_ACTIVE_PLAYING;
  }));
  EXPECT_EQ(MixSettings.Broadcast, 1);
  EXPECT_EQ(CountChildPrograms("lame"), 1);
  const std::string title = ExpectedTitle();
  EXPECT_TRUE(RunTicks(60000, [&] { return server.Title("/live") == title; }))
      << server.Title("/live").value_or("(none)");
  const std::string heard = server.Listen("/live", 20000, 60000);
  ASSERT_EQ(heard.size(), 20000u);
  EXPECT_GT(audio_test::DecodedPeak(heard), 0.05f);
  EXPECT_EQ(DialogLog(), "");
}

// A server that stalls while a title request waits for it: the LAME dies,
// and the status tick that replaces the encoder returns at once (the old
// encoder is stopped off the GUI thread); once the server goes on, the
// stream is back with the playing song's title.
TEST_F(BroadcastTest, AStalledServerNeverHoldsUpTheTick) {
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  ASSERT_NO_FATAL_FAILURE(StartMixOnAir(server));
  OnPlayPauseButton();
  UpdatePlayerStatus();
  const std::string first = ExpectedTitle();
  ASSERT_TRUE(KeepGuiBusy(10000, [&] { return server.Title("/live") == first; }));

  server.Freeze();
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());  // its title request now waits for the frozen server
  KeepGuiBusy(500, [] { return false; });
  const uint32_t before = Encoder();
  for (int pid : ChildProgramPids("lame")) ::kill(pid, SIGKILL);
  ASSERT_TRUE(KeepGuiBusy(60000, [&] { return BASS_Encode_IsActive(before) == BASS_ACTIVE_STOPPED; }));
  UpdatePlayerStatus();
  // The tick has returned while its restart is still under way: the new
  // connection waits for the frozen server (up to its 10 s time-out), and a
  // quiet attempt made on this thread would have ended, failed, by now.
  EXPECT_TRUE(BroadcastRestartPending());

  server.Thaw();
  ASSERT_TRUE(RunTicks(20000, [&] {
    return Encoder() != before && BASS_Encode_IsActive(Encoder()) == BASS_ACTIVE_PLAYING;
  }));
  const std::string second = ExpectedTitle();
  EXPECT_TRUE(RunTicks(10000, [&] { return server.Title("/live") == second; }))
      << server.Title("/live").value_or("(none)");
}

}  // namespace
