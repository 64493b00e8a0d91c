// Casting an encoder's MP3 output to a streaming server through libshout:
// Icecast's HTTP source protocol ("host:port/mount") or Shoutcast's ICY
// protocol ("host:port").
//
// A connection never makes its callers wait for the network once it stands:
// data is sent without blocking (a server that takes none of it for a few
// seconds loses the connection), and stream titles go out on the
// connection's own thread as the servers' title-update requests, with
// time-outs.
// The password is handed to libshout only; no text of ours ever holds it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/types.h>

#include "platform/audio/audio_api.h"
#include "platform/audio/encoder.h"

struct shout;

namespace audio_engine {

enum class CastProtocol { kIcecastHttp, kShoutcastIcy };

struct CastServer {
  std::string host;
  int port = 0;
  std::string mount;  // "/name" for Icecast; empty for Shoutcast
  CastProtocol protocol = CastProtocol::kShoutcastIcy;
};

// ParseCastServer: "host:port/mount" (Icecast) or "host:port" (Shoutcast);
// nullopt when the host is empty, the port is not 1..65535 or the mount is
// only "/".
std::optional<CastServer> ParseCastServer(std::string_view text);

struct CastSettings {
  CastServer server;
  std::string password;
  std::string name, url, genre, description;  // UTF-8
  DWORD bitrate = 0;                          // kbit/s; 0 = not announced
  bool is_public = false;
};

// How a connection attempt failed: an engine error code and a readable
// reason (never holding the password).
struct CastFailure {
  int error = BASS_OK;
  std::string reason;
};

class CastConnection final : public EncodedSink {
 public:
  // Connect: logs in as a source; waits at most `timeout_ms` for the server,
  // and gives up as soon as `cancelled` (when given) turns true. nullptr
  // with `failure` filled when it is refused, cannot be reached or was
  // cancelled.
  static std::shared_ptr<CastConnection> Connect(const CastSettings& settings, int timeout_ms, CastFailure& failure,
                                                 const std::function<bool()>& cancelled = {});

  ~CastConnection() override;
  CastConnection(const CastConnection&) = delete;
  CastConnection& operator=(const CastConnection&) = delete;

  // Send: passes encoded MP3 on without waiting; false once the server has
  // dropped the connection, or has taken none of the waiting data for a few
  // seconds or let too much of it pile up (a server that stalls).
  bool Send(std::string_view data) override;

  // SetTitle: the stream title, sent on the connection's title thread (a
  // newer title replaces one not yet sent). False once the connection is lost.
  bool SetTitle(std::string title);

  bool Lost() const { return lost_.load(); }

 private:
  CastConnection(shout* s, unsigned made, int socket, const CastSettings& settings);
  void TitleMain();
  std::string TitleAddress(const std::string& title) const;

  shout* shout_;
  const unsigned made_;  // the settings made on shout_ that libshout cannot take back
  const CastSettings settings_;
  // The socket libshout connected, only looked at (-1 when not known); it
  // stays open until shout_ is closed.
  const int socket_;
  std::mutex shout_mu_;  // libshout calls on shout_, and the fields below
  std::string held_;     // MP3 not handed to libshout yet
  ssize_t queued_ = 0;   // what libshout held after the last Send
  std::uint64_t acked_ = 0;  // the bytes the server's side had acknowledged then
  std::chrono::steady_clock::time_point last_taken_;  // when the server last took data, or none waited
  std::atomic<bool> lost_{false};
  std::mutex title_mu_;  // guards the two fields below
  std::condition_variable title_cv_;
  std::optional<std::string> pending_title_;
  bool quit_ = false;
  // Set when the connection closes: a title request still waiting for a
  // server that does not answer gives up, so closing never waits for it.
  std::atomic<bool> closing_{false};
  std::thread title_thread_;
};

// CastLastFailure: the reason of the calling thread's last failed
// BASS_Encode_CastInit (empty after a success).
const std::string& CastLastFailure();

// CastObjectsMade: how many libshout objects the engine has made; each is
// kept for later connections once its own has closed (libshout cannot free
// them), so this grows only with the connections standing at once.
std::size_t CastObjectsMade();

}  // namespace audio_engine
