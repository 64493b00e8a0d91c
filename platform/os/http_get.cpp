/*
 * Fetches an http or https address into memory with libcurl. HttpGet checks the scheme, sets up
 * one easy handle with protocol, redirect, time-out and size limits, and hands it to Perform.
 * Without an abort flag, Perform makes one blocking call; with a flag, it drives a multi handle in
 * 50 ms waits and checks the flag between them. WriteBody stores the body through a Sink that
 * counts against the size limit.
 */
#include "platform/os/http_get.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace os {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// How long one wait for the network lasts before an abort is looked at.
constexpr int kAbortPollMs = 50;

// Perform: the transfer of `c`; with `abort`, driven in short waits so that
// it ends soon after the flag turns true (CURLE_ABORTED_BY_CALLBACK).
CURLcode Perform(CURL* c, const std::atomic<bool>* abort) {
  if (abort == nullptr) return curl_easy_perform(c);
  CURLM* multi = curl_multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  CURLcode rc = CURLE_OK;
  if (curl_multi_add_handle(multi, c) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  // running starts at 1 so the loop runs at least once; curl_multi_perform then sets it to the
  // number of transfers still going, which is 0 once this one is done.
  int running = 1;
  while (running > 0) {
    if (abort->load()) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_RECV_ERROR;
      break;
    }
    if (running > 0 && curl_multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr) != CURLM_OK) {
      rc = CURLE_RECV_ERROR;
      break;
    }
  }
  // Only a finished transfer has its own result read from the done messages; after an abort or a
  // multi error, rc keeps the code the loop set.
  if (running == 0) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = msg->data.result;
    }
  }
  curl_multi_remove_handle(multi, c);
  curl_multi_cleanup(multi);
  return rc;
}

// curl_global_init is not thread-safe in every build; run it exactly once.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string* body;
  size_t limit;
  bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // A chunk that would take the body past the limit is refused whole: with limit 100, 90 bytes
  // stored and 20 arriving, 110 > 100, so none of the 20 is kept and overflow is set.
  if (sink->body->size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // makes curl stop with a write error
  }
  sink->body->append(data, n);
  return n;
}

bool IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

HttpResult HttpGet(std::string_view url, const HttpOptions& options) {
  HttpResult result;
  if (!IsWebAddress(url)) {
    result.error = "only http and https addresses are allowed";
    return result;
  }
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = "the HTTP client could not be started";
    return result;
  }
  const std::string address(url);
  Sink sink{&result.body, options.max_body_bytes};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, options.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  // An empty string lets curl offer every encoding it supports, so the body is stored and limited
  // after decoding.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  if (!options.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());

  const CURLcode rc = Perform(c, options.abort);
  // Read even when the transfer failed, so a response that arrived before the error keeps its
  // status; it stays 0 when none came.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  if (rc != CURLE_OK) {
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
      result.error = "the request was aborted";
    } else {
      result.error = sink.overflow ? "the response is too large" : curl_easy_strerror(rc);
    }
    // A body cut off at the limit is dropped rather than returned in part.
    if (sink.overflow) result.body.clear();
    return result;
  }
  result.ok = result.status >= 200 && result.status < 300;
  if (!result.ok) result.error = "HTTP status " + std::to_string(result.status);
  return result;
}

}  // namespace os
