// Casting through libshout to a real icecast2 on 127.0.0.1, with the real
// lame encoding a playing mixer: Icecast's HTTP source protocol and the
// Shoutcast-compatible ICY protocol, titles, refusals, a server that dies or
// stops reading.
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/audio/cast.h"
#include "tests/audio/engine_fixture.h"
#include "tests/audio/icecast_server.h"
#include "tests/support/process_census.h"
#include "tests/support/silent_port.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using ae::CastProtocol;

template <typename Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

constexpr const char* kLame = "lame -r -s 44100 -V 0 -";
constexpr DWORD kBroadcastFlags = BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_8BIT | BASS_ENCODE_NOHEAD;

class CastTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(server_.Start()) << server_.Failure();
  }
  // A playing 16-bit mixer with a long tone, and a broadcast encoder on it.
  void StartPlaying() {
    mixer_ = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer_, Open(Wav("tone.wav", Tone(440.0, 44100, 60 * 44100, 0.5f)), kDeckFlags),
                                          BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    encoder_ = ae::EncodeStart(mixer_, kLame, kBroadcastFlags, nullptr, nullptr);
    ASSERT_NE(encoder_, 0u);
    ASSERT_TRUE(ae::ChannelPlay(mixer_, FALSE));
  }
  // PlaysOn: the mixer's position moves on by a second of audio (given a
  // minute): its mixing thread still runs.
  bool PlaysOn() {
    const QWORD from = ae::ChannelGetPosition(mixer_, BASS_POS_BYTE);
    const QWORD second = ae::ChannelSeconds2Bytes(mixer_, 1.0);
    return WaitFor([&] { return ae::ChannelGetPosition(mixer_, BASS_POS_BYTE) >= from + second; }, 60000ms);
  }
  BOOL Cast(const std::string& server, const char* password) {
    return ae::EncodeCastInit(encoder_, server.c_str(), password, "audio/mpeg", "Orvello test", "http://example.org/",
                              "House", "A test stream", "", 192, FALSE);
  }
  std::string IcecastAddress() const { return "127.0.0.1:" + std::to_string(server_.HttpPort()) + "/live"; }

  IcecastServer server_;
  HSTREAM mixer_ = 0;
  HENCODE encoder_ = 0;
};

TEST(CastServerText, MountChoosesIcecastElseShoutcast) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* mount;
    CastProtocol protocol;
  } cases[] = {
      {"radio.example.org:8000/live", true, "radio.example.org", 8000, "/live", CastProtocol::kIcecastHttp},
      {"127.0.0.1:8000/a/b.mp3", true, "127.0.0.1", 8000, "/a/b.mp3", CastProtocol::kIcecastHttp},
      {"radio.example.org:8010", true, "radio.example.org", 8010, "", CastProtocol::kShoutcastIcy},
      {"radio.example.org", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"radio.example.org:/live", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {":8000/live", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"host:0", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"host:65536", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"host:80x", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"host:8000/", false, "", 0, "", CastProtocol::kShoutcastIcy},
      {"", false, "", 0, "", CastProtocol::kShoutcastIcy},
  };
  for (const auto& c : cases) {
    auto got = ae::ParseCastServer(c.text);
    ASSERT_EQ(got.has_value(), c.ok) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->host, c.host) << c.text;
    EXPECT_EQ(got->port, c.port) << c.text;
    EXPECT_EQ(got->mount, c.mount) << c.text;
    EXPECT_EQ(got->protocol, c.protocol) << c.text;
  }
}

// Both protocols: the server takes the stream, shows each title as it is set,
// and a listener receives MP3 that decodes to the tone.
TEST_F(CastTest, IcecastAndShoutcastSourcesReachListenersWithTitles) {
  // Titles are sent as UTF-8; icecast reads those of its Shoutcast-style
  // port as Latin-1, so that port gets plain ASCII here.
  struct Case {
    std::string server;
    std::string mount;
    std::vector<std::string> titles;
  } cases[] = {
      {IcecastAddress(), "/live", {"ARTIST - TITLE [ 1999, LABEL (CAT) / UK ]", "ÅSA & CO - <NEXT> SONG #2"}},
      {"127.0.0.1:" + std::to_string(server_.IcyPort()), IcecastServer::kIcyMount,
       {"ARTIST - TITLE [ 1999, LABEL (CAT) / UK ]", "A & B - <NEXT> SONG #2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    StartPlaying();
    ASSERT_TRUE(Cast(c.server, IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
    EXPECT_EQ(ae::EncodeIsActive(encoder_), BASS_ACTIVE_PLAYING);
    for (const std::string& title : c.titles) {
      ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, title.c_str(), ""));
      EXPECT_TRUE(WaitFor([&] { return server_.Title(c.mount) == title; }, 10000ms))
          << server_.Title(c.mount).value_or("(no title)");
    }
    const std::string heard = server_.Listen(c.mount, 24000, 10000);
    ASSERT_EQ(heard.size(), 24000u);
    EXPECT_GT(DecodedPeak(heard), 0.3f);
    EXPECT_TRUE(ae::EncodeStop(encoder_));
    ASSERT_TRUE(ae::StreamFree(mixer_));
    EXPECT_TRUE(WaitFor([&] { return !server_.Title(c.mount).has_value(); }, 10000ms)) << "the source stays";
  }
}

// A refused login, a server nobody runs and unusable arguments fail with a
// reason that never holds the password.
TEST_F(CastTest, RefusalsGiveAReasonWithoutThePassword) {
  StartPlaying();
  const std::string nobody = "127.0.0.1:" + std::to_string(server_.IcyPort() + 1000) + "/live";
  struct Case {
    std::string server;
    const char* password;
    const char* content;
    int error;
  } cases[] = {
      {IcecastAddress(), "wrong-secret-pw", "audio/mpeg", BASS_ERROR_CAST_DENIED},
      {"127.0.0.1:" + std::to_string(server_.IcyPort()), "wrong-secret-pw", "audio/mpeg", BASS_ERROR_CAST_DENIED},
      {nobody, "wrong-secret-pw", "audio/mpeg", BASS_ERROR_NONET},
      {"127.0.0.1/live", "wrong-secret-pw", "audio/mpeg", BASS_ERROR_ILLPARAM},
      {IcecastAddress(), "wrong-secret-pw", "audio/ogg", BASS_ERROR_ILLPARAM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_FALSE(ae::EncodeCastInit(encoder_, c.server.c_str(), c.password, c.content, "n", "u", "g", "d", "", 192,
                                    TRUE));
    EXPECT_EQ(ae::ErrorGetCode(), c.error);
    EXPECT_FALSE(ae::CastLastFailure().empty());
    EXPECT_EQ(ae::CastLastFailure().find(c.password), std::string::npos) << ae::CastLastFailure() << "\n" << server_.Log();
  }
  EXPECT_FALSE(ae::EncodeCastSetTitle(encoder_, "T", ""));
  EXPECT_FALSE(ae::EncodeCastInit(encoder_ + 1000, IcecastAddress().c_str(), IcecastServer::kPassword, "audio/mpeg",
                                  "", "", "", "", "", 0, FALSE));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
}

// The server dies mid-broadcast: the encoder reports stopped, the mix plays
// on, and a new encoder connects once the server is back.
TEST_F(CastTest, DeadServerStopsTheEncoderNotThePlayback) {
  StartPlaying();
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "ON - AIR", ""));
  ASSERT_TRUE(WaitFor([&] { return server_.Title("/live") == "ON - AIR"; }, 60000ms));  // the stream flows
  server_.Stop();
  EXPECT_TRUE(WaitFor([&] { return ae::EncodeIsActive(encoder_) == BASS_ACTIVE_STOPPED; }, 60000ms));
  EXPECT_EQ(ae::ChannelIsActive(mixer_), BASS_ACTIVE_PLAYING);
  EXPECT_TRUE(PlaysOn()) << "the mix stands";
  EXPECT_TRUE(ae::EncodeStop(encoder_));

  ASSERT_TRUE(server_.Start()) << server_.Failure();
  encoder_ = ae::EncodeStart(mixer_, kLame, kBroadcastFlags, nullptr, nullptr);
  ASSERT_NE(encoder_, 0u);
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "BACK - AGAIN", ""));
  EXPECT_TRUE(WaitFor([&] { return server_.Title("/live") == "BACK - AGAIN"; }, 60000ms));
  EXPECT_TRUE(PlaysOn()) << "the mix stands";
}

// A server that takes the source and then stops reading (frozen): once the
// stream has waited for it a few seconds, the encoder reports stopped as for
// a dropped connection, while the mix plays on (the mixing thread never
// waits for the server); a new encoder connects once the server goes on.
TEST_F(CastTest, AServerThatStopsReadingDropsTheStream) {
  StartPlaying();
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "ON - AIR", ""));
  ASSERT_TRUE(WaitFor([&] { return server_.Title("/live") == "ON - AIR"; }, 60000ms));  // the stream flows
  server_.Freeze();
  // The system's socket buffers take the stream for a while before anything
  // waits in the connection.
  EXPECT_TRUE(WaitFor([&] { return ae::EncodeIsActive(encoder_) == BASS_ACTIVE_STOPPED; }, 180000ms))
      << "the stream stays up while the server takes nothing";
  EXPECT_EQ(ae::ChannelIsActive(mixer_), BASS_ACTIVE_PLAYING);
  EXPECT_TRUE(PlaysOn()) << "the mix stands while the server is frozen";
  (void)ae::EncodeStop(encoder_);  // closes the stalled connection
  EXPECT_EQ(test_support::CountSocketsToPort(server_.HttpPort()), 0);

  server_.Thaw();
  encoder_ = ae::EncodeStart(mixer_, kLame, kBroadcastFlags, nullptr, nullptr);
  ASSERT_NE(encoder_, 0u);
  // The server may take a moment to let go of the mount it found closed.
  ASSERT_TRUE(WaitFor([&] { return Cast(IcecastAddress(), IcecastServer::kPassword) != FALSE; }, 120000ms))
      << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "BACK - AGAIN", ""));
  EXPECT_TRUE(WaitFor([&] { return server_.Title("/live") == "BACK - AGAIN"; }, 60000ms));
}

// Connection attempts that are refused, find nobody or are given up while
// they wait make no new libshout object (libshout cannot free one): a server
// that stays down costs nothing however often it is tried, and a connection
// after them takes an object already made.
TEST_F(CastTest, FailedAttemptsMakeNoNewConnectionObjects) {
  StartPlaying();
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  EXPECT_TRUE(ae::EncodeStop(encoder_));
  const std::size_t made = ae::CastObjectsMade();
  const test_support::SilentPort hole;
  ASSERT_NE(hole.Port(), 0);
  const std::string nobody = "127.0.0.1:" + std::to_string(server_.IcyPort() + 1000) + "/live";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    encoder_ = ae::EncodeStart(mixer_, kLame, kBroadcastFlags, nullptr, nullptr);
    ASSERT_NE(encoder_, 0u);
    EXPECT_FALSE(Cast(IcecastAddress(), "wrong-secret-pw"));
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_CAST_DENIED);
    EXPECT_FALSE(Cast(nobody, IcecastServer::kPassword));
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_NONET);
    // Given up: the encoder stops while its connection waits for a server
    // that never answers.
    int error = 0;
    std::thread connecting([&] {
      (void)Cast("127.0.0.1:" + std::to_string(hole.Port()) + "/live", "pw");
      error = ae::ErrorGetCode();
    });
    EXPECT_TRUE(WaitFor([&] { return test_support::CountSocketsToPort(hole.Port()) > 0; }, 60000ms));
    (void)ae::EncodeStop(encoder_);
    connecting.join();
    EXPECT_EQ(error, BASS_ERROR_ENDED);
  }
  EXPECT_EQ(ae::CastObjectsMade(), made);
  encoder_ = ae::EncodeStart(mixer_, kLame, kBroadcastFlags, nullptr, nullptr);
  ASSERT_NE(encoder_, 0u);
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  EXPECT_EQ(ae::CastObjectsMade(), made);
}

// Freeing the mixer of a broadcast encoder started with AUTOFREE ends the
// broadcast at once: no program, no socket to the server, none of its
// threads, and the server lists no mount within 2 s.
TEST_F(CastTest, FreeingTheMixerEndsItsBroadcastAtOnce) {
  const int threads = test_support::CountThreads();
  StartPlaying();
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "ON - AIR", ""));
  ASSERT_TRUE(WaitFor([&] { return server_.Title("/live") == "ON - AIR"; }, 10000ms));
  EXPECT_EQ(test_support::CountChildPrograms("lame"), 1);
  EXPECT_GE(test_support::CountSocketsToPort(server_.HttpPort()), 1);

  ASSERT_TRUE(ae::StreamFree(mixer_));
  EXPECT_EQ(test_support::CountChildPrograms("lame"), 0);
  EXPECT_EQ(test_support::CountSocketsToPort(server_.HttpPort()), 0);
  EXPECT_FALSE(ae::EncodeStop(encoder_));  // freed with its mixer
  EXPECT_TRUE(WaitFor([&] { return !server_.Title("/live").has_value(); }, 2000ms)) << "the mount stays";
  EXPECT_TRUE(WaitFor([&] { return test_support::CountThreads() <= threads; }, 2000ms))
      << test_support::CountThreads() << " threads, " << threads << " before";
}

// A server that stalls while a title request waits for it holds up neither
// stopping the encoder nor the thread that stops it: the request gives up.
TEST_F(CastTest, StoppingWhileATitleWaitsForAStalledServerReturnsAtOnce) {
  StartPlaying();
  ASSERT_TRUE(Cast(IcecastAddress(), IcecastServer::kPassword)) << ae::CastLastFailure() << "\n" << server_.Log();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "FIRST", ""));
  ASSERT_TRUE(WaitFor([&] { return server_.Title("/live") == "FIRST"; }, 10000ms));
  server_.Freeze();
  ASSERT_TRUE(ae::EncodeCastSetTitle(encoder_, "SECOND", ""));
  // The title request's connection beside the stream's: it waits for an answer.
  ASSERT_TRUE(WaitFor([&] { return test_support::CountSocketsToPort(server_.HttpPort()) >= 2; }, 60000ms));
  const auto waiting = std::chrono::steady_clock::now();
  ae::EncodeStop(encoder_);
  // A stop that waited for the request would return only at its time-out,
  // 10 s after it began.
  EXPECT_LT(std::chrono::steady_clock::now() - waiting, 9s);
  EXPECT_EQ(test_support::CountSocketsToPort(server_.HttpPort()), 0);
  server_.Thaw();
}

// Stopping an encoder whose connection still waits for a server that never
// answers ends that wait: the connect gives up at once, not after its 10 s.
TEST_F(CastTest, StoppingTheEncoderEndsAConnectWaitingForItsServer) {
  const test_support::SilentPort hole;
  ASSERT_NE(hole.Port(), 0);
  StartPlaying();
  BOOL cast = TRUE;
  int error = 0;
  std::thread connecting([&] {
    cast = Cast("127.0.0.1:" + std::to_string(hole.Port()) + "/live", "pw");
    error = ae::ErrorGetCode();
  });
  // The kernel has completed the connection: it waits for an answer.
  ASSERT_TRUE(WaitFor([&] { return test_support::CountSocketsToPort(hole.Port()) > 0; }, 60000ms));
  EXPECT_TRUE(ae::EncodeStop(encoder_));
  connecting.join();
  EXPECT_FALSE(cast);
  // Given up for the stop, not timed out (BASS_ERROR_TIMEOUT after its 10 s).
  EXPECT_EQ(error, BASS_ERROR_ENDED);
  EXPECT_EQ(test_support::CountSocketsToPort(hole.Port()), 0);
}

}  // namespace
}  // namespace audio_test
