// A real icecast2 server for broadcasting tests: started on 127.0.0.1 on free
// ports with a generated configuration in a temporary folder, stopped (and
// its folder removed) when the object goes. It has an Icecast mount for HTTP
// sources and a Shoutcast-compatible port for ICY sources.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/os/process.h"

namespace audio_test {

class IcecastServer {
 public:
  static constexpr const char* kPassword = "hackme-not";
  static constexpr const char* kIcyMount = "/icy";

  IcecastServer() = default;
  ~IcecastServer();
  IcecastServer(const IcecastServer&) = delete;
  IcecastServer& operator=(const IcecastServer&) = delete;

  // Start: starts the server (again, on the same ports after Stop) and waits
  // until it answers; false (with `Failure`) when it does not.
  bool Start();
  // Stop: ends the server at once (SIGTERM) and waits for it.
  void Stop();
  // SetSourceTimeout: the seconds after which the server drops a source that
  // sends nothing (10 unless set); takes effect at the next first Start.
  void SetSourceTimeout(int seconds) { source_timeout_s_ = seconds; }
  // Freeze / Thaw: the server stops (SIGSTOP) and goes on (SIGCONT): frozen,
  // it takes connections into its queue but answers nothing, like a server
  // that stalls. Stop thaws it first.
  void Freeze();
  void Thaw();
  const std::string& Failure() const { return failure_; }
  // Log: the server's error log so far (for failure messages).
  std::string Log() const;

  int HttpPort() const { return http_port_; }
  // IcyPort: the Shoutcast-style port; sources connect to the port after it.
  int IcyPort() const { return icy_port_; }

  // Status: the body of /status-json.xsl, empty when it cannot be fetched.
  std::string Status() const;
  // Title: the stream title the server shows for `mount`; nullopt when the
  // mount has no source (or no title yet).
  std::optional<std::string> Title(const std::string& mount) const;
  // Listen: up to `bytes` of the stream of `mount`, read as a listener; stops
  // early when the server ends the stream or after `timeout_ms`.
  std::string Listen(const std::string& mount, size_t bytes, int timeout_ms) const;

 private:
  void WriteConfig();
  bool Launch();

  std::string dir_;
  int http_port_ = 0;
  int icy_port_ = 0;
  int source_timeout_s_ = 10;
  bool frozen_ = false;
  std::unique_ptr<os::ChildProcess> process_;
  std::string failure_;
};

// DecodedPeak: the largest absolute sample of an MP3 byte stream (decoded
// with libmpg123 as 44100 Hz 16-bit stereo); -1 when nothing decodes.
float DecodedPeak(const std::string& mp3_bytes);

}  // namespace audio_test
