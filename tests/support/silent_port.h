// A TCP port on 127.0.0.1 that takes connections and never answers (the
// kernel completes them; nobody reads): a server that stalls at once.
#pragma once

namespace test_support {

class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  // Port: its number; 0 when no socket could be made.
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace test_support
