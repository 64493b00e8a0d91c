// Casting an encoder's MP3 output to a streaming server through libshout:
// Icecast's HTTP source protocol ("host:port/mount") or Shoutcast's ICY
// protocol ("host:port").
//
// A connection never makes its callers wait for the network once it stands:
// data is sent without blocking (a server that stops taking it loses the
// connection), and stream titles go out on the connection's own thread as
// the servers' title-update requests, with time-outs.
// The password is handed to libshout only; no text of ours ever holds it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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
  // dropped the connection or stopped taking data.
  bool Send(std::string_view data) override;

  // SetTitle: the stream title, sent on the connection's title thread (a
  // newer title replaces one not yet sent). False once the connection is lost.
  bool SetTitle(std::string title);

  bool Lost() const { return lost_.load(); }

 private:
  CastConnection(shout* s, const CastSettings& settings);
  void TitleMain();
  std::string TitleAddress(const std::string& title) const;

  shout* shout_;
  const CastSettings settings_;
  std::mutex shout_mu_;  // libshout calls on shout_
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

}  // namespace audio_engine
