/*
 * Tests os::HttpGet against a small HTTP server on the loopback address, run by TestServer on its
 * own thread. Each test builds a server, calls HttpGet with a URL from Url() and checks the
 * result's ok, status, body and error fields. The server takes one connection at a time, so a
 * second client waits in the listen backlog until the current one is closed. Its thread polls in
 * 20 ms steps, so the destructor's stop_ flag ends Serve within about one step, and join returns
 * even while a /slow client is still connected.
 */
#include "platform/os/http_get.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A tiny HTTP/1.0 server on 127.0.0.1 that answers one connection at a time:
//   /ok            200 "hello"
//   /redirect      302 to /ok
//   /to-file       302 to file:///etc/passwd
//   /loop          302 to itself
//   /missing       404 "nope"
//   /big           200 with 100000 bytes
//   /slow          never answers; holds the connection until the client leaves
class TestServer {
 public:
  TestServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below, so runs that
    // happen at the same time do not collide.
    addr.sin_port = 0;
    EXPECT_EQ(::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listen_fd_, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last because Serve reads listen_fd_, which must already be listening.
    thread_ = std::thread([this] { Serve(); });
  }
  ~TestServer() {
    // Setting stop_ makes every pending Readable call return false, which ends both Handle and
    // Serve before join.
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Waits up to 20 ms for `fd`; false when the server is stopping.
  bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // Each poll waits at most 20 ms, so stop_ is seen within one step; a poll error also just
    // loops again.
    while (!stop_) {
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (Readable(listen_fd_)) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept goes back to waiting instead of ending the server.
      if (fd < 0) continue;
      Handle(fd);
      ::close(fd);
    }
  }

  void Handle(int fd) {
    std::string request;
    char buf[4096];
    // Reads until the blank line that ends the headers; a client that closes or errors first (n <=
    // 0) gets no reply.
    while (request.find("\r\n\r\n") == std::string::npos && Readable(fd)) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    // The request target lies between the first two spaces, e.g. "GET /ok HTTP/1.0" gives "/ok"; a
    // request line with fewer than two spaces gets no reply.
    const size_t sp1 = request.find(' ');
    const size_t sp2 = request.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    // /slow drains input without ever answering, until the client closes (recv returns 0) or the
    // server stops.
    if (path == "/slow") {
      while (Readable(fd) && ::recv(fd, buf, sizeof buf, 0) > 0) {
      }
      return;
    }
    std::string status = "200 OK", headers, body;
    // Any path not listed, /missing included, falls to the 404 "nope" branch.
    if (path == "/ok") body = "hello";
    else if (path == "/redirect") status = "302 Found", headers = "Location: /ok\r\n";
    else if (path == "/to-file") status = "302 Found", headers = "Location: file:///etc/passwd\r\n";
    else if (path == "/loop") status = "302 Found", headers = "Location: /loop\r\n";
    else if (path == "/big") body.assign(100000, 'x');
    else status = "404 Not Found", body = "nope";
    // Content-Length is the body size, e.g. 5 for /ok, and Connection: close tells the client the
    // reply ends with the connection.
    const std::string response = "HTTP/1.0 " + status + "\r\n" + headers +
                                 "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    size_t sent = 0;
    while (sent < response.size()) {
      // MSG_NOSIGNAL turns a write to a client that has left into an error return instead of a
      // SIGPIPE; the loop resends whatever a partial send left over.
      const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int listen_fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test thread while Serve reads it on the server
  // thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

TEST(HttpGet, StatusBodyAndRedirects) {
  TestServer server;
  // /redirect must be followed to /ok. A 404 still brings back its status and body, but with ok
  // false and an error set.
  struct Case { std::string path; bool ok; long status; std::string body; } cases[] = {
      {"/ok", true, 200, "hello"},
      {"/redirect", true, 200, "hello"},
      {"/missing", false, 404, "nope"},
  };
  for (const auto& c : cases) {
    const auto r = os::HttpGet(server.Url(c.path));
    EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.error.empty(), c.ok) << c.path;
  }
}

TEST(HttpGet, RedirectsStayWithinHttpAndAreLimited) {
  TestServer server;
  // The redirect points to a file: URL; the body not containing "root:" shows the local file was
  // not read.
  const auto to_file = os::HttpGet(server.Url("/to-file"));
  EXPECT_FALSE(to_file.ok);
  EXPECT_EQ(to_file.body.find("root:"), std::string::npos);
  // /loop redirects to itself with no end, so only a limit on redirects can stop it with an error.
  const auto loop = os::HttpGet(server.Url("/loop"));
  EXPECT_FALSE(loop.ok);
  EXPECT_FALSE(loop.error.empty());
}

TEST(HttpGet, OtherSchemesAreRefusedUntouched) {
  // Other schemes, a URL with no scheme, an empty string and the near miss "httpx" all fail before
  // any response: status 0 and an empty body.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "127.0.0.1/ok", "",
                          "httpx://a/", "dict://127.0.0.1:1/"}) {
    const auto r = os::HttpGet(url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.status, 0) << url;
    EXPECT_TRUE(r.body.empty()) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
  TestServer server;
  std::string upper = server.Url("/ok");
  upper.replace(0, 4, "HTTP");
  EXPECT_TRUE(os::HttpGet(upper).ok);  // the scheme is case-insensitive
}

TEST(HttpGet, TimeOutEndsASilentServer) {
  TestServer server;
  os::HttpOptions opt;
  // /slow never answers, so only the 300 ms total time-out can end the call; status stays 0
  // because no status line ever arrived.
  opt.total_timeout_ms = 300;
  const auto r = os::HttpGet(server.Url("/slow"), opt);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

// A request waiting for a server that never answers ends soon after its
// abort flag turns true, long before its time-out; one aborted before it
// starts does not wait at all.
TEST(HttpGet, AnAbortEndsTheWaitForASilentServer) {
  TestServer server;
  std::atomic<bool> abort{false};
  os::HttpOptions opt;
  // With a 60 s time-out, an end within the 20 s bound below can only come from the abort.
  opt.total_timeout_ms = 60000;
  opt.abort = &abort;
  std::thread aborter([&] {
    // The abort flag turns true after 200 ms, while HttpGet is already waiting on /slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    abort = true;
  });
  const auto started = std::chrono::steady_clock::now();
  const auto r = os::HttpGet(server.Url("/slow"), opt);
  const auto waited = std::chrono::steady_clock::now() - started;
  aborter.join();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the request was aborted");
  EXPECT_LT(waited, std::chrono::seconds(20));

  // The flag is still true, so this call ends with the abort error at once; after it is cleared,
  // the same options work again.
  const auto again = os::HttpGet(server.Url("/slow"), opt);
  EXPECT_EQ(again.error, "the request was aborted");
  abort = false;
  const auto ok = os::HttpGet(server.Url("/ok"), opt);
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.body, "hello");
}

TEST(HttpGet, RefusedConnectionIsAnError) {
  // A port that was just free and has no listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  const auto r = os::HttpGet("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST(HttpGet, BodyLimitAndNoCredentialsInErrors) {
  TestServer server;
  os::HttpOptions opt;
  // A 1000-byte limit against the 100000-byte /big body makes the call fail and return no partial
  // body; with default options the whole body arrives.
  opt.max_body_bytes = 1000;
  const auto big = os::HttpGet(server.Url("/big"), opt);
  EXPECT_FALSE(big.ok);
  EXPECT_TRUE(big.body.empty());
  EXPECT_EQ(os::HttpGet(server.Url("/big")).body.size(), 100000u);

  std::string url = server.Url("/missing");
  url.insert(7, "dj:s3cret-pw@");
  const auto r = os::HttpGet(url);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.error.find("s3cret"), std::string::npos) << r.error;
}
