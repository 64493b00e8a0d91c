#include "tests/audio/icecast_server.h"

#include <arpa/inet.h>
#include <mpg123.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/http_get.h"

namespace audio_test {

namespace {

// FreePort: a TCP port on 127.0.0.1 nobody listens on now (0 if none found);
// with `pair`, the port after it is free too.
int FreePort(bool pair) {
  // Binding to port 0 lets the kernel choose a port that is unused at that moment, and getsockname
  // reads back which one it chose. The socket is then closed, so the port may be taken again
  // before the server binds it; Start handles this by retrying.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    // 65535 is skipped because its successor would not be a valid port, and port 0 means the bind
    // or the lookup failed.
    if (port == 0 || port >= 65535) continue;
    if (!pair) return port;
    // For a pair, the next port is tried on the same loopback address; if it is taken, another
    // attempt picks a new port.
    int fd2 = ::socket(AF_INET, SOCK_STREAM, 0);
    a.sin_port = htons(uint16_t(port + 1));
    bool free_next = ::bind(fd2, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd2);
    if (free_next) return port;
  }
  return 0;
}

int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The destructor stops the server before removing its folder, so the server is no longer writing
// logs there; the error_code form of remove_all reports failures through ec instead of throwing.
IcecastServer::~IcecastServer() {
  Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool IcecastServer::Start() {
  if (process_) return true;
  // Only the first Start creates a folder; the process id plus a steady-clock count keeps folders
  // apart between parallel test processes and between servers in one process.
  if (dir_.empty()) {
    dir_ = (std::filesystem::path(ORVELLO_TEST_TMP) / "icecast" /
            (std::to_string(::getpid()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
               .string();
    std::filesystem::create_directories(dir_ + "/log");
    // The server drops root to nobody, which must still write its logs.
    std::filesystem::permissions(dir_ + "/log", std::filesystem::perms::all);
    // Ports found free can be taken by another test's server before ours
    // binds them; then ours ends at once (or another answers), and new ports
    // are tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
      // Only the ICY port needs its successor free, since sources connect to the port after it.
      http_port_ = FreePort(false);
      icy_port_ = FreePort(true);
      // Port sets that overlap are rejected: an HTTP port of 5000 with an ICY port of 4999 would
      // make the ICY source port 5000 as well.
      if (!http_port_ || !icy_port_ || http_port_ == icy_port_ || http_port_ == icy_port_ + 1) continue;
      // The configuration is written only here, so the ports and the source timeout it holds stay
      // fixed for every later Start with this folder.
      WriteConfig();
      if (Launch()) return true;
    }
    return false;
  }
  // Again on the same ports. On a loaded machine icecast2 now and then ends
  // (crashes) while it starts; a new start on the same ports then goes.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Launch()) return true;
  }
  return false;
}

void IcecastServer::WriteConfig() {
  std::ofstream conf(dir_ + "/icecast.xml");
  // The changeowner block is written only when running with effective uid 0; otherwise the server
  // runs as the test's own user.
  const bool root = ::geteuid() == 0;
  conf << "<icecast>\n"
       << "<location>" << dir_ << "</location><admin>test@localhost</admin>\n"
       << "<limits><clients>20</clients><sources>4</sources><queue-size>524288</queue-size>"
       << "<client-timeout>30</client-timeout><header-timeout>15</header-timeout>"
       << "<source-timeout>" << source_timeout_s_ << "</source-timeout><burst-on-connect>1</burst-on-connect>"
       << "<burst-size>65535</burst-size></limits>\n"
       << "<authentication><source-password>" << kPassword << "</source-password>"
       << "<relay-password>relay-pw</relay-password><admin-user>admin</admin-user>"
       << "<admin-password>admin-pw</admin-password></authentication>\n"
       << "<hostname>127.0.0.1</hostname>\n"
       << "<listen-socket><port>" << http_port_ << "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
       << "<listen-socket><port>" << icy_port_ << "</port><bind-address>127.0.0.1</bind-address>"
       << "<shoutcast-mount>" << kIcyMount << "</shoutcast-mount></listen-socket>\n"
       << "<fileserve>1</fileserve>\n"
       << "<paths><basedir>/usr/share/icecast2</basedir><logdir>" << dir_ << "/log</logdir>"
       << "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
       << "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
       << "<loglevel>3</loglevel></logging>\n"
       << "<security><chroot>0</chroot>"
       << (root ? "<changeowner><user>nobody</user><group>nogroup</group></changeowner>" : "")
       << "</security>\n"
       << "</icecast>\n";
}

bool IcecastServer::Launch() {
  // Each launch creates a new ChildProcess; if spawning fails, process_ is cleared so that Start
  // can try again.
  process_ = std::make_unique<os::ChildProcess>();
  if (!process_->Start({"icecast2", "-c", dir_ + "/icecast.xml"})) {
    process_.reset();
    failure_ = "icecast2 cannot be started";
    return false;
  }
  // Ours answers with its own location, the folder of its configuration; a
  // minute is far more than a loaded machine takes to start it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polling every 20 ms stops early if the child has exited. Success requires the status page to
  // contain dir_, which the configuration writes as the location, so another server answering on
  // the same port does not count as ours.
  while (std::chrono::steady_clock::now() < until) {
    if (!process_->Running()) break;
    if (Status().find(dir_) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Stop kills the child and clears process_ before the log is attached to the failure text.
  Stop();
  failure_ = "icecast2 did not answer; its log: " + Log();
  return false;
}

std::string IcecastServer::Log() const {
  const std::string log = os::ReadWholeFile(dir_ + "/log/error.log").value_or("(none)");
  // Only the last 4000 characters are kept: a 10000-byte log gives characters 6000 through 9999.
  return log.size() > 4000 ? log.substr(log.size() - 4000) : log;
}

void IcecastServer::Freeze() {
  // frozen_ makes repeated Freeze calls send SIGSTOP only once and lets Thaw send SIGCONT only to
  // a process that was stopped.
  if (!process_ || frozen_) return;
  ::kill(process_->Pid(), SIGSTOP);
  frozen_ = true;
}

void IcecastServer::Thaw() {
  if (!process_ || !frozen_) return;
  ::kill(process_->Pid(), SIGCONT);
  frozen_ = false;
}

void IcecastServer::Stop() {
  if (!process_) return;
  Thaw();  // a stopped process would not see SIGTERM
  // Kill is followed by Wait so the child is reaped, and clearing process_ lets the next Start
  // launch again.
  process_->Kill();
  process_->Wait();
  process_.reset();
}

std::string IcecastServer::Status() const {
  os::HttpOptions options;
  options.connect_timeout_ms = 2000;
  // These timeouts bound each status fetch at about five seconds, so a frozen server gives an
  // empty status instead of blocking the test.
  options.total_timeout_ms = 5000;
  auto r = os::HttpGet("http://127.0.0.1:" + std::to_string(http_port_) + "/status-json.xsl", options);
  return r.ok ? r.body : std::string();
}

std::optional<std::string> IcecastServer::Title(const std::string& mount) const {
  // The status lists each source with its "listenurl" ending in the mount;
  // the source's fields follow it up to the closing brace.
  const std::string status = Status();
  // The status JSON is searched as text, not parsed; each source is found by the listen URL prefix
  // on 127.0.0.1.
  const std::string url = "\"listenurl\":\"http://127.0.0.1:";
  // Every listenurl occurrence is tried in turn, and each search resumes just past the previous
  // match.
  for (size_t at = status.find(url); at != std::string::npos; at = status.find(url, at + 1)) {
    const size_t end_url = status.find('"', at + url.size());
    const std::string listen = status.substr(at + url.size(), end_url - at - url.size());
    if (listen.size() < mount.size() || listen.compare(listen.size() - mount.size(), mount.size(), mount) != 0)
      continue;
    // The source's fields are taken from the nearest '{' before the URL to the first '}' after it,
    // so this holds only while a source's fields contain no nested braces.
    const size_t open = status.rfind('{', at);
    const size_t close = status.find('}', at);
    const std::string source = status.substr(open, close - open);
    const size_t t = source.find("\"title\":\"");
    if (t == std::string::npos) return std::nullopt;
    std::string title;
    for (size_t i = t + 9; i < source.size() && source[i] != '"'; ++i) {
      if (source[i] == '\\' && i + 1 < source.size()) ++i;
      title.push_back(source[i]);
    }
    return title;
  }
  return std::nullopt;
}

// Listen sends a raw HTTP/1.0 request over a socket, so it can stop after `bytes` body bytes of a
// stream that does not end by itself.
std::string IcecastServer::Listen(const std::string& mount, size_t bytes, int timeout_ms) const {
  int fd = Connect(http_port_);
  if (fd < 0) return {};
  const std::string request = "GET " + mount + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
  // test process.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    ::close(fd);
    return {};
  }
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[16384];
  size_t body_at = std::string::npos;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The 100 ms poll keeps the deadline checked even while no data arrives.
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the server closed the connection and a negative value means an error; both end
    // the read with whatever has arrived.
    if (n <= 0) break;
    got.append(buf, size_t(n));
    // The header end is looked for only until it is found; body_at then points just past the blank
    // line.
    if (body_at == std::string::npos) {
      body_at = got.find("\r\n\r\n");
      if (body_at != std::string::npos) body_at += 4;
    }
    if (body_at != std::string::npos && got.size() - body_at >= bytes) break;
  }
  ::close(fd);
  // A reply without a complete header, or with any status line other than HTTP/1.0 200, gives an
  // empty string.
  if (body_at == std::string::npos || got.compare(0, 12, "HTTP/1.0 200") != 0) return {};
  // substr caps the result at `bytes`; it is shorter when the server ended the stream first.
  return got.substr(body_at, bytes);
}

// DecodedPeak uses mpg123 in feed mode and hands it the whole MP3 in the first decode call, then
// only drains output.
float DecodedPeak(const std::string& mp3) {
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return -1;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clearing all output formats and then allowing only 44100 Hz signed 16-bit stereo makes every
  // two output bytes one sample.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK) {
    mpg123_delete(h);
    return -1;
  }
  // The peak starts at -1, so input that yields no samples returns -1.
  float peak = -1;
  std::vector<unsigned char> out(1 << 16);
  size_t done = 0;
  int rc = mpg123_decode(h, reinterpret_cast<const unsigned char*>(mp3.data()), mp3.size(), out.data(), out.size(),
                         &done);
  for (;;) {
    for (size_t i = 0; i + 1 < done; i += 2) {
      // The two bytes are joined low byte first into a signed sample, and dividing by 32768 maps
      // -32768 to exactly 1.0.
      const auto v = std::int16_t(std::uint16_t(out[i] | (out[i + 1] << 8)));
      peak = std::max(peak, std::fabs(float(v) / 32768.0f));
    }
    // NEED_MORE means the fed input is used up and ERR means decoding failed; any other code loops
    // to take more output without new input.
    if (rc == MPG123_ERR || rc == MPG123_NEED_MORE) break;
    rc = mpg123_decode(h, nullptr, 0, out.data(), out.size(), &done);
  }
  mpg123_delete(h);
  return peak;
}

}  // namespace audio_test
