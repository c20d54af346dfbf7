// Plain text from a loopback telnet peer through the UART model, the
// serial driver, the TTY emulator and the terminal front-end drawing at
// frame rate. Target: at least 10 MB/s.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/pty_program.h"

namespace {

constexpr size_t kTotalBytes = 48u << 20;
const char kEndMarker[] = "ZZ-END-OF-FLOOD-ZZ";

int listen_loopback(uint16_t& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(fd, 1);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

void send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

int main() {
  using namespace std::chrono;
  uint16_t port = 0;
  int listener = listen_loopback(port);
  std::atomic<bool> go{false};
  std::atomic<int> peer{-1};
  std::thread server([&] {
    int fd = accept(listener, nullptr, nullptr);
    peer = fd;
    // The client's option requests are read and dropped: a plain peer.
    std::thread([fd] {
      char sink[4096];
      while (read(fd, sink, sizeof sink) > 0) {
      }
    }).detach();
    while (!go) std::this_thread::sleep_for(milliseconds(10));
    std::string line =
        "The quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnop\r\n";
    std::string block;
    while (block.size() < 65536) block += line;
    for (size_t sent = 0; sent < kTotalBytes; sent += block.size())
      send_all(fd, block.data(), block.size());
    std::string end = std::string("\r\n") + kEndMarker + "\r\n";
    send_all(fd, end.data(), end.size());
  });

  zoka_bench::PtyProgram program(zoka_bench::program_path(),
                                 {"ZOKA_COM3=telnet:127.0.0.1:" + std::to_string(port)});
  if (!program.read_until("ALT-Z", seconds(5))) {
    std::printf("program did not draw its first frame\n");
    return 1;
  }
  program.type("\x1bt");  // ALT-T: the TTY emulation
  program.drain_for(milliseconds(1500));
  auto start = steady_clock::now();
  const double cpu_before = program.cpu_seconds();
  go = true;
  bool seen = program.read_until(kEndMarker, seconds(120));
  double seconds_taken = duration<double>(steady_clock::now() - start).count();
  // The program's own CPU time says what the work costs when the machine
  // itself slows down between runs.
  const double cpu_taken = program.cpu_seconds() - cpu_before;
  if (peer >= 0) shutdown(peer, SHUT_RDWR);
  server.join();
  close(listener);
  if (!seen) {
    std::printf("end marker not seen\n");
    return 1;
  }
  double mb_per_s = static_cast<double>(kTotalBytes) / (1 << 20) / seconds_taken;
  std::printf("%zu MB in %.2f s: %.1f MB/s (front-end wrote %zu bytes)\n", kTotalBytes >> 20,
              seconds_taken, mb_per_s, program.output_bytes());
  if (cpu_taken > 0)
    std::printf("program CPU %.2f s: %.1f MB per CPU second\n", cpu_taken,
                static_cast<double>(kTotalBytes) / (1 << 20) / cpu_taken);
  std::printf("%s\n", mb_per_s >= 10.0 ? "within target" : "BELOW TARGET");
  return mb_per_s >= 10.0 ? 0 : 1;
}
