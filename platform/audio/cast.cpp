#include "platform/audio/cast.h"

#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <shout/shout.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <vector>

#include "platform/audio/channel.h"
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/os/http_get.h"
#include "platform/os/url_encode.h"

namespace audio_engine {

namespace {

// MP3 the server has not taken yet, beyond which it counts as gone: about
// 40 s at 192 kbit/s.
constexpr ssize_t kMaxUnsent = 1 << 20;
// How long MP3 may wait for a server that takes none of it before the
// connection counts as dropped. The system's socket buffers take seconds of
// the stream before anything waits here at all, so this only starts once a
// server has already stopped reading for a while: longer than a hiccup of a
// healthy link, short enough that listeners are not left on a dead stream
// (the player starts a new connection as for any drop).
constexpr auto kStallLimit = std::chrono::seconds(5);
// The most libshout is handed at once (the size of a piece of the encoder's
// output): what it has not sent when its connection closes is never freed,
// so the rest waits in the connection until libshout holds nothing.
constexpr std::size_t kPieceBytes = 4096;
// Bytes of a piece that libshout may hold back (the start of an MP3 frame
// header cut by the piece's end) rather than queue.
constexpr ssize_t kHeldBackBytes = 3;
constexpr int kConnectTimeoutMs = 10000;
constexpr int kTitleAttempts = 10;

thread_local std::string t_cast_failure;

void InitShoutOnce() {
  static std::once_flag once;
  std::call_once(once, [] { shout_init(); });
}

// NoSigpipe: while alive, a write to a socket the server has closed gives
// an error on this thread instead of ending the process.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigpipe() {
    const struct timespec zero = {0, 0};
    while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  sigset_t pipe_, old_;
};

// The settings libshout has no way to take back once made; each is one bit
// of a mask.
enum : unsigned {
  kSetMount = 1u << 0,
  kSetName = 1u << 1,
  kSetUrl = 1u << 2,
  kSetGenre = 1u << 3,
  kSetDescription = 1u << 4,
  kSetBitrate = 1u << 5,
};

// libshout (2.4.6) cannot free one of its objects: shout_free frees nothing
// once the object holds no connection (after shout_close, or before
// shout_open), and with a connection still held it frees the object but
// leaks that connection and its socket. So the objects are never freed: a
// closed one waits here and is set up anew for a later connection, and the
// engine holds no more of them than ever stood at once, however often a
// server refuses or an attempt is given up.
class ShoutObjects {
 public:
  // Take: a waiting object whose irrevocable settings are all among
  // `settings` (a mask of kSet* bits), so that setting those up leaves none
  // behind from an earlier connection; a new object when none fits (nullptr
  // without memory).
  shout_t* Take(unsigned settings) {
    {
      std::lock_guard<std::mutex> lk(mu_);
      for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        if ((it->settings & ~settings) != 0) continue;
        shout_t* s = it->object;
        idle_.erase(it);
        return s;
      }
    }
    shout_t* s = shout_new();
    if (s) made_.fetch_add(1);
    return s;
  }

  // Give: `s`, closed, waits for a later connection; `settings` holds every
  // irrevocable setting ever made on it.
  void Give(shout_t* s, unsigned settings) {
    std::lock_guard<std::mutex> lk(mu_);
    idle_.push_back({s, settings});
  }

  std::size_t Made() const { return made_.load(); }

 private:
  struct Idle {
    shout_t* object;
    unsigned settings;
  };
  std::mutex mu_;  // guards idle_
  std::vector<Idle> idle_;
  std::atomic<std::size_t> made_{0};
};

// Never destroyed: a connection may still close while the process ends.
ShoutObjects& Shouts() {
  static auto* objects = new ShoutObjects;
  return *objects;
}

// GiveBack: closes `s` (a connection it still holds, or the one it was
// making) and lets it wait for a later connection.
void GiveBack(shout_t* s, unsigned settings) {
  {
    NoSigpipe guard;
    (void)shout_close(s);  // refused only for an object that holds no connection
  }
  Shouts().Give(s, settings);
}

// A socket of this process: its descriptor and the kernel's inode for it.
struct SocketEntry {
  int fd;
  unsigned long inode;
};

// Sockets: this process's sockets, read from the names in /proc/self/fd
// without touching the descriptors themselves, which other threads may be
// closing meanwhile.
std::vector<SocketEntry> Sockets() {
  std::vector<SocketEntry> sockets;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return sockets;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    int fd = -1;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
    if (ec != std::errc() || end != name.data() + name.size()) continue;
    char target[64];
    const ssize_t n = readlink(("/proc/self/fd/" + std::string(name)).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string_view link(target, static_cast<std::size_t>(n));
    constexpr std::string_view kPrefix = "socket:[";
    if (link.substr(0, kPrefix.size()) != kPrefix) continue;
    unsigned long inode = 0;
    const char* first = link.data() + kPrefix.size();
    if (std::from_chars(first, link.data() + link.size(), inode).ec == std::errc()) sockets.push_back({fd, inode});
  }
  closedir(dir);
  return sockets;
}

// RemotePort: the remote port of the TCP socket `inode` of this process, from
// the kernel's tables (IPv4 and IPv6); -1 when it is not there.
int RemotePort(unsigned long inode) {
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
      std::vector<std::string_view> fields;
      const std::string_view text = line;
      for (std::size_t at = 0; at < text.size() && fields.size() < 10;) {
        const std::size_t begin = text.find_first_not_of(' ', at);
        if (begin == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        fields.push_back(text.substr(begin, end - begin));
        at = end;
      }
      unsigned long node = 0;
      if (fields.size() < 10 ||
          std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), node).ec != std::errc() ||
          node != inode)
        continue;
      const std::string_view remote = fields[2];
      const std::size_t colon = remote.rfind(':');
      int port = -1;
      if (colon == std::string_view::npos ||
          std::from_chars(remote.data() + colon + 1, remote.data() + remote.size(), port, 16).ec != std::errc())
        return -1;
      return port;
    }
  }
  return -1;
}

// NewSocketTo: libshout keeps the socket of its connection to itself; it is
// the one TCP socket to `port` among those not in `before`. -1 when there is
// none, or several (another thread connected to the same port meanwhile):
// the connection then goes without a look at its socket.
int NewSocketTo(const std::vector<SocketEntry>& before, int port) {
  int found = -1;
  for (const SocketEntry& socket : Sockets()) {
    if (std::any_of(before.begin(), before.end(), [&](const SocketEntry& old) { return old.inode == socket.inode; }))
      continue;
    if (RemotePort(socket.inode) != port) continue;
    if (found != -1) return -1;
    found = socket.fd;
  }
  return found;
}

std::string ShoutReason(shout_t* s, const char* what) {
  const char* text = shout_get_error(s);
  return std::string(what) + (text && *text ? std::string(": ") + text : std::string());
}

}  // namespace

std::optional<CastServer> ParseCastServer(std::string_view text) {
  CastServer server;
  const size_t slash = text.find('/');
  std::string_view address = text.substr(0, slash);
  if (slash != std::string_view::npos) {
    server.mount = std::string(text.substr(slash));
    if (server.mount.size() < 2) return std::nullopt;
    server.protocol = CastProtocol::kIcecastHttp;
  }
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  server.host = std::string(address.substr(0, colon));
  const std::string_view port = address.substr(colon + 1);
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), server.port);
  if (ec != std::errc() || end != port.data() + port.size() || server.port < 1 || server.port > 65535)
    return std::nullopt;
  return server;
}

std::shared_ptr<CastConnection> CastConnection::Connect(const CastSettings& settings, int timeout_ms,
                                                        CastFailure& failure, const std::function<bool()>& cancelled) {
  InitShoutOnce();
  const CastServer& server = settings.server;
  const bool icecast = server.protocol == CastProtocol::kIcecastHttp;
  struct Meta {
    const char* key;
    const std::string* value;
    unsigned bit;
  };
  const Meta metas[] = {{SHOUT_META_NAME, &settings.name, kSetName},
                        {SHOUT_META_URL, &settings.url, kSetUrl},
                        {SHOUT_META_GENRE, &settings.genre, kSetGenre},
                        {SHOUT_META_DESCRIPTION, &settings.description, kSetDescription}};
  unsigned made = (icecast ? kSetMount : 0u) | (settings.bitrate > 0 ? kSetBitrate : 0u);
  for (const Meta& m : metas)
    if (!m.value->empty()) made |= m.bit;
  shout_t* s = Shouts().Take(made);
  if (!s) {
    failure = {BASS_ERROR_MEM, "out of memory"};
    return nullptr;
  }
  bool ok = shout_set_host(s, server.host.c_str()) == SHOUTERR_SUCCESS &&
            shout_set_port(s, static_cast<unsigned short>(server.port)) == SHOUTERR_SUCCESS &&
            shout_set_protocol(s, icecast ? SHOUT_PROTOCOL_HTTP : SHOUT_PROTOCOL_ICY) == SHOUTERR_SUCCESS &&
            shout_set_password(s, settings.password.c_str()) == SHOUTERR_SUCCESS &&
            shout_set_content_format(s, SHOUT_FORMAT_MP3, SHOUT_USAGE_AUDIO, nullptr) == SHOUTERR_SUCCESS &&
            shout_set_tls(s, SHOUT_TLS_DISABLED) == SHOUTERR_SUCCESS &&
            shout_set_public(s, settings.is_public ? 1 : 0) == SHOUTERR_SUCCESS &&
            shout_set_nonblocking(s, 1) == SHOUTERR_SUCCESS;
  if (ok && icecast) ok = shout_set_mount(s, server.mount.c_str()) == SHOUTERR_SUCCESS;
  for (const Meta& m : metas)
    if (ok && (made & m.bit)) ok = shout_set_meta(s, m.key, m.value->c_str()) == SHOUTERR_SUCCESS;
  if (ok && (made & kSetBitrate))
    ok = shout_set_audio_info(s, SHOUT_AI_BITRATE, std::to_string(settings.bitrate).c_str()) == SHOUTERR_SUCCESS;
  if (!ok) {
    failure = {BASS_ERROR_ILLPARAM, ShoutReason(s, "unusable connection settings")};
    GiveBack(s, made);
    return nullptr;
  }

  int rc;
  bool given_up = false;
  const std::vector<SocketEntry> sockets_before = Sockets();
  {
    NoSigpipe guard;
    rc = shout_open(s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (rc == SHOUTERR_BUSY || rc == SHOUTERR_RETRY) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      if (cancelled && cancelled()) {
        given_up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      rc = shout_get_connected(s);
    }
  }
  if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_CONNECTED) {
    if (given_up)
      failure = {BASS_ERROR_ENDED, "the encoder was stopped while it connected"};
    else if (rc == SHOUTERR_BUSY || rc == SHOUTERR_RETRY)
      failure = {BASS_ERROR_TIMEOUT, "the server did not answer in time"};
    else if (rc == SHOUTERR_NOLOGIN)
      failure = {BASS_ERROR_CAST_DENIED, ShoutReason(s, "the server refused the login")};
    else
      failure = {BASS_ERROR_NONET, ShoutReason(s, "the server cannot be reached")};
    // Closing also ends the connection libshout made for the attempt.
    GiveBack(s, made);
    return nullptr;
  }
  return std::shared_ptr<CastConnection>(
      new CastConnection(s, made, NewSocketTo(sockets_before, server.port), settings));
}

CastConnection::CastConnection(shout* s, unsigned made, int socket, const CastSettings& settings)
    : shout_(s), made_(made), settings_(settings), socket_(socket), last_taken_(std::chrono::steady_clock::now()) {
  title_thread_ = std::thread([this] { TitleMain(); });
}

CastConnection::~CastConnection() {
  closing_.store(true);
  {
    std::lock_guard<std::mutex> lk(title_mu_);
    quit_ = true;
  }
  title_cv_.notify_all();
  title_thread_.join();
  GiveBack(shout_, made_);
}

bool CastConnection::Send(std::string_view data) {
  if (lost_.load()) return false;
  std::lock_guard<std::mutex> lk(shout_mu_);
  NoSigpipe guard;
  held_.append(data);
  // libshout gets the next piece only once it holds nothing: what it still
  // holds when the connection closes is never freed (libshout 2.4.6).
  bool took = false;  // libshout passed on some of what it was handed or held
  int rc = SHOUTERR_SUCCESS;
  ssize_t queued = queued_;
  if (queued > 0) {
    rc = shout_send(shout_, nullptr, 0);  // writes what libshout holds
    if (rc == SHOUTERR_RETRY) rc = SHOUTERR_BUSY;
    queued = std::max<ssize_t>(shout_queuelen(shout_), 0);
    took = queued < queued_;
  }
  std::size_t given = 0;
  while ((rc == SHOUTERR_SUCCESS || rc == SHOUTERR_BUSY) && queued == 0 && given < held_.size()) {
    const std::size_t piece = std::min(kPieceBytes, held_.size() - given);
    rc = shout_send(shout_, reinterpret_cast<const unsigned char*>(held_.data() + given), piece);
    given += piece;
    queued = std::max<ssize_t>(shout_queuelen(shout_), 0);
    if (queued + kHeldBackBytes < static_cast<ssize_t>(piece)) took = true;
  }
  held_.erase(0, given);
  queued_ = queued;
  if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY) {
    lost_.store(true);
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  // Whether the server still takes data: nothing waits, or it took some of
  // what waited. A server that has stopped reading takes nothing, and what
  // waits only grows. A pause of the mix sends nothing and so stops no
  // clock: what the server takes after it shows that it read meanwhile.
  const bool none_waits = queued == 0 && held_.empty();
  bool taking = false;
  tcp_info info{};
  socklen_t len = sizeof info;
  int in_socket = 0;
  if (socket_ >= 0 && getsockopt(socket_, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 &&
      len >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked &&
      ioctl(socket_, SIOCOUTQ, &in_socket) == 0) {
    // The socket's buffers take many seconds of the stream before anything
    // waits here: what the server's side has acknowledged tells.
    taking = (none_waits && in_socket == 0) || info.tcpi_bytes_acked > acked_;
    acked_ = info.tcpi_bytes_acked;
  } else {
    taking = none_waits || took;
  }
  if (taking) last_taken_ = now;
  if (queued + static_cast<ssize_t>(held_.size()) > kMaxUnsent || now - last_taken_ >= kStallLimit)
    lost_.store(true);
  return !lost_.load();
}

bool CastConnection::SetTitle(std::string title) {
  if (lost_.load()) return false;
  {
    std::lock_guard<std::mutex> lk(title_mu_);
    pending_title_ = std::move(title);
  }
  title_cv_.notify_all();
  return true;
}

// The servers' own title updates: Icecast's admin request for the mount
// (logged in as the source), and the Shoutcast one, which carries the
// password as a parameter. Neither address is ever shown or logged.
std::string CastConnection::TitleAddress(const std::string& title) const {
  const CastServer& s = settings_.server;
  const std::string origin = s.host + ":" + std::to_string(s.port);
  if (s.protocol == CastProtocol::kIcecastHttp)
    return "http://source:" + os::UrlEncode(settings_.password) + "@" + origin +
           "/admin/metadata?mount=" + os::UrlEncode(s.mount) + "&mode=updinfo&charset=UTF-8&song=" +
           os::UrlEncode(title);
  return "http://" + origin + "/admin.cgi?pass=" + os::UrlEncode(settings_.password) +
         "&mode=updinfo&charset=UTF-8&song=" + os::UrlEncode(title);
}

void CastConnection::TitleMain() {
  os::HttpOptions options;
  options.connect_timeout_ms = 5000;
  options.total_timeout_ms = 10000;
  options.max_redirects = 0;
  options.abort = &closing_;
  for (;;) {
    std::string title;
    {
      std::unique_lock<std::mutex> lk(title_mu_);
      title_cv_.wait(lk, [&] { return quit_ || pending_title_.has_value(); });
      if (quit_) return;
      title = std::move(*pending_title_);
      pending_title_.reset();
    }
    // A server takes titles only once the stream's first data has reached
    // it, so a refused title is tried again a few times, unless a newer one
    // comes; a title that never gets through is not worth a lost stream.
    for (int attempt = 0; attempt < kTitleAttempts; ++attempt) {
      if (os::HttpGet(TitleAddress(title), options).ok) break;
      std::unique_lock<std::mutex> lk(title_mu_);
      if (title_cv_.wait_for(lk, std::chrono::milliseconds(500), [&] { return quit_ || pending_title_.has_value(); }))
        break;
    }
  }
}

const std::string& CastLastFailure() { return t_cast_failure; }

std::size_t CastObjectsMade() { return Shouts().Made(); }

// ---- The encoder add-on's casting calls. ----

BOOL EncodeCastInit(HENCODE handle, const char* server, const char* password, const char* content, const char* name,
                    const char* url, const char* genre, const char* desc, const char*, DWORD bitrate, BOOL pub) {
  t_cast_failure.clear();
  std::shared_ptr<Encoder> encoder;
  {
    EngineLock lk(EngineMutex());
    encoder = FindEncoder(handle);
  }
  auto fail = [](int error, std::string reason) {
    SetError(error);
    t_cast_failure = std::move(reason);
    return FALSE;
  };
  if (!encoder) return fail(BASS_ERROR_HANDLE, "no such encoder");
  if (encoder->Sink()) return fail(BASS_ERROR_ALREADY, "the encoder is already casting");
  if (!content || std::string_view(content) != "audio/mpeg")
    return fail(BASS_ERROR_ILLPARAM, "only MP3 (audio/mpeg) can be cast");
  auto parsed = ParseCastServer(server ? server : "");
  if (!parsed) return fail(BASS_ERROR_ILLPARAM, "the server address is not host:port or host:port/mount");
  CastSettings settings;
  settings.server = *parsed;
  settings.password = password ? password : "";
  settings.name = name ? name : "";
  settings.url = url ? url : "";
  settings.genre = genre ? genre : "";
  settings.description = desc ? desc : "";
  settings.bitrate = bitrate;
  settings.is_public = pub != FALSE;
  CastFailure failure;
  // Stopping the encoder ends a connection attempt still waiting for its
  // server: nothing is left to cast for.
  auto connection = CastConnection::Connect(settings, kConnectTimeoutMs, failure,
                                            [&encoder] { return encoder->Stopping(); });
  if (!connection) return fail(failure.error, failure.reason);
  encoder->SetSink(connection);
  SetError(BASS_OK);
  return TRUE;
}

BOOL EncodeCastSetTitle(HENCODE handle, const char* title, const char*) {
  std::shared_ptr<Encoder> encoder;
  {
    EngineLock lk(EngineMutex());
    encoder = FindEncoder(handle);
  }
  if (!encoder) return FALSE;
  auto connection = std::dynamic_pointer_cast<CastConnection>(encoder->Sink());
  if (!connection) {
    SetError(BASS_ERROR_NOTAVAIL);
    return FALSE;
  }
  if (!connection->SetTitle(title ? title : "")) {
    SetError(BASS_ERROR_ENDED);
    return FALSE;
  }
  SetError(BASS_OK);
  return TRUE;
}

}  // namespace audio_engine
