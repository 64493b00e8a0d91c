// HTTP GET into memory. Only http and https are spoken, also after redirects;
// every request has a connect and a total time-out. Call it from a worker
// thread, never from the GUI or mixing thread: it blocks until done.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace os {

struct HttpOptions {
  long connect_timeout_ms = 10000;  // to establish the connection
  long total_timeout_ms = 30000;    // for the whole transfer, redirects included
  long max_redirects = 5;
  size_t max_body_bytes = 16u << 20;  // larger bodies fail the request
  std::string user_agent;             // sent as the User-Agent header when not empty
  // When set: the request gives up within about 50 ms of this turning true
  // (the error "the request was aborted"), so the thread that waits for it
  // can be ended without waiting for a server that does not answer.
  const std::atomic<bool>* abort = nullptr;
};

struct HttpResult {
  bool ok = false;   // the transfer completed and the final status is 2xx
  long status = 0;   // the final HTTP status code; 0 when no response came
  std::string body;  // the final response's body (also for a non-2xx status)
  // Why the request failed: a fixed description of the transfer error or the
  // status. It never holds the address, so credentials in it are not exposed.
  std::string error;
};

// HttpGet: fetches `url`. Addresses of other schemes (file, ftp, ...) and
// redirects to them are refused without any network access.
HttpResult HttpGet(std::string_view url, const HttpOptions& options = {});

}  // namespace os
