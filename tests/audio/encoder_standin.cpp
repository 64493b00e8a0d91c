// A stand-in for a command-line encoder, started by the encoder tests:
//   encoder_standin copy FILE   standard input to FILE, until its end
//   encoder_standin echo        standard input to standard output
//   encoder_standin stall       reads nothing; ends when its input is closed
//   encoder_standin quit        ends at once with exit code 3
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool Copy(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "copy") == 0) {
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 2;
    bool ok = Copy(0, fileno(f));
    return std::fclose(f) == 0 && ok ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "echo") == 0) return Copy(0, 1) ? 0 : 1;
  if (argc >= 2 && std::strcmp(argv[1], "stall") == 0) {
    for (;;) {
      pollfd p{0, 0, 0};
      ::poll(&p, 1, 20);
      if (p.revents & (POLLHUP | POLLERR)) return 0;
    }
  }
  if (argc >= 2 && std::strcmp(argv[1], "quit") == 0) return 3;
  return 64;
}
