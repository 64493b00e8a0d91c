#include "platform/audio/cast.h"

#include <shout/shout.h>
#include <signal.h>

#include <charconv>
#include <chrono>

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
  shout_t* s = shout_new();
  if (!s) {
    failure = {BASS_ERROR_MEM, "out of memory"};
    return nullptr;
  }
  const CastServer& server = settings.server;
  const bool icecast = server.protocol == CastProtocol::kIcecastHttp;
  bool ok = shout_set_host(s, server.host.c_str()) == SHOUTERR_SUCCESS &&
            shout_set_port(s, static_cast<unsigned short>(server.port)) == SHOUTERR_SUCCESS &&
            shout_set_protocol(s, icecast ? SHOUT_PROTOCOL_HTTP : SHOUT_PROTOCOL_ICY) == SHOUTERR_SUCCESS &&
            shout_set_password(s, settings.password.c_str()) == SHOUTERR_SUCCESS &&
            shout_set_content_format(s, SHOUT_FORMAT_MP3, SHOUT_USAGE_AUDIO, nullptr) == SHOUTERR_SUCCESS &&
            shout_set_tls(s, SHOUT_TLS_DISABLED) == SHOUTERR_SUCCESS &&
            shout_set_public(s, settings.is_public ? 1 : 0) == SHOUTERR_SUCCESS &&
            shout_set_nonblocking(s, 1) == SHOUTERR_SUCCESS;
  if (ok && icecast) ok = shout_set_mount(s, server.mount.c_str()) == SHOUTERR_SUCCESS;
  for (auto [key, value] : {std::pair{SHOUT_META_NAME, &settings.name}, std::pair{SHOUT_META_URL, &settings.url},
                            std::pair{SHOUT_META_GENRE, &settings.genre},
                            std::pair{SHOUT_META_DESCRIPTION, &settings.description}})
    if (ok && !value->empty()) ok = shout_set_meta(s, key, value->c_str()) == SHOUTERR_SUCCESS;
  if (ok && settings.bitrate > 0)
    ok = shout_set_audio_info(s, SHOUT_AI_BITRATE, std::to_string(settings.bitrate).c_str()) == SHOUTERR_SUCCESS;
  if (!ok) {
    failure = {BASS_ERROR_ILLPARAM, ShoutReason(s, "unusable connection settings")};
    shout_free(s);
    return nullptr;
  }

  int rc;
  bool given_up = false;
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
    shout_close(s);
    shout_free(s);
    return nullptr;
  }
  return std::shared_ptr<CastConnection>(new CastConnection(s, settings));
}

CastConnection::CastConnection(shout* s, const CastSettings& settings) : shout_(s), settings_(settings) {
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
  NoSigpipe guard;
  shout_close(shout_);
  shout_free(shout_);
}

bool CastConnection::Send(std::string_view data) {
  if (lost_.load()) return false;
  std::lock_guard<std::mutex> lk(shout_mu_);
  NoSigpipe guard;
  const int rc = shout_send(shout_, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  if ((rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY) || shout_queuelen(shout_) > kMaxUnsent) lost_.store(true);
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
