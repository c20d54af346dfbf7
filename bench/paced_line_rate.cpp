// ZOKA_PACING in the program, at each speed it offers (ALT-P): the built
// program, its settings record set to the speed, on a tcp: line from a
// loopback peer that sends a start mark, three seconds of text at the
// line's rate and an end mark; the time between the two marks on the
// screen (read back through libvterm) gives the rate the user sees. Then
// the pacing class alone on a loop wire, written and read as fast as it
// lets for two seconds, with the process's CPU time to show that the
// waits block instead of spinning.
// Target: within 1 % of the line rate at every speed (the screen's frame
// adds its own few milliseconds to the program's figure).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "config/speed_field.h"
#include "config/value_lists.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/loop_line.h"
#include "host/line/paced_line.h"
#include "support/loopback_caller.h"
#include "support/program_copy.h"
#include "support/pty_program.h"
#include "support/shown_screen.h"

namespace {

constexpr double kMarkedSeconds = 3.0;
const char kStartMark[] = "[[";
const char kEndMark[] = "]]";

// One caller on a loopback port, sent `bytes` once it is there.
class MarkedPeer : public zoka_bench::LoopbackCaller {
 public:
  // Small enough to go into the socket at once.
  bool send(const std::string& bytes) {
    return write(caller(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
};

// Characters a second between the two marks on the program's screen at
// `baud` 8N1; 0 when a mark was not seen.
double program_rate(uint32_t baud) {
  using namespace std::chrono;
  zoka_test::ProgramCopy copy([baud](ConfigBlock& b) {
    b.baud_rate = speed_field(baud);
    b.data_bits = 8;
    b.parity = 0;
    b.stop_bits = 1;
  });
  if (!copy.ok()) return 0;
  MarkedPeer peer;
  zoka_bench::PtyProgram program(copy.path(),
                                 {"ZOKA_PACING=1", "ZOKA_AUDIO=off",
                                  "ZOKA_COM3=tcp:127.0.0.1:" + std::to_string(peer.port())});
  zoka_bench::ShownScreen screen;
  if (!peer.accept_within(5000) || !screen.watch_for(program, "ALT-Z", milliseconds(5000)))
    return 0;
  program.type("\x1bt");  // ALT-T: the TTY emulation
  const auto settle = steady_clock::now() + milliseconds(1000);
  screen.watch(
      program, [&] { return steady_clock::now() >= settle; }, milliseconds(2000));
  const size_t text = static_cast<size_t>(baud / 10.0 * kMarkedSeconds);
  std::string marked = std::string("\r\n") + kStartMark;
  for (size_t i = 0; i < text; ++i) marked += i % 60 == 59 ? '\n' : static_cast<char>('a' + i % 26);
  marked += kEndMark;
  if (!peer.send(marked)) return 0;
  const auto timeout = milliseconds(static_cast<int>(kMarkedSeconds * 3000) + 5000);
  if (!screen.watch_for(program, kStartMark, timeout)) return 0;
  const auto start = steady_clock::now();
  if (!screen.watch_for(program, kEndMark, timeout)) return 0;
  const double seconds = duration<double>(steady_clock::now() - start).count();
  return (text + sizeof kEndMark - 1) / seconds;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Rates {
  double sent, received, cpu;
};

Rates run_at(uint32_t baud, double seconds) {
  host::RealClock clock;
  host::EventLoop loop(clock);
  host::PacedLine line(loop, std::make_unique<host::LoopLine>(loop, 65536));
  line.set_format({.baud = baud, .data_bits = 8, .parity = 0, .stop_bits = 1});
  const std::string out(4096, 'x');
  uint8_t buffer[4096];
  size_t sent = 0, received = 0;
  const double cpu_before = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  const uint64_t end_us = loop.now_us() + static_cast<uint64_t>(seconds * 1e6);
  while (loop.now_us() < end_us) {
    const size_t room = std::min(line.write_room(), out.size());
    sent += line.write(reinterpret_cast<const uint8_t*>(out.data()), room);
    for (size_t n; (n = line.read(buffer, sizeof buffer)) > 0;) received += n;
    loop.run_once(end_us);  // blocks until a paced timer or the end
  }
  const double taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {sent / taken, received / taken, cpu_seconds() - cpu_before};
}

}  // namespace

int main() {
  bool within = true;
  std::printf("the program, ZOKA_PACING=1, received text between two marks on its screen:\n");
  std::printf("%8s %12s %12s %8s\n", "bauds", "line B/s", "shown B/s", "of line");
  for (uint32_t baud : kSpeedList) {
    const double line_rate = baud / 10.0;
    const double rate = program_rate(baud);
    std::printf("%8u %12.1f %12.1f %7.2f%%\n", static_cast<unsigned>(baud), line_rate, rate,
                100 * rate / line_rate);
    std::fflush(stdout);
    within = within && std::fabs(rate / line_rate - 1) <= 0.01;
  }
  std::printf("the pacing alone on a loop wire, two seconds a speed:\n");
  std::printf("%8s %12s %12s %8s %12s %8s %8s\n", "bauds", "line B/s", "sent B/s", "sent",
              "received", "recv", "CPU s");
  for (uint32_t baud : {1200u, 9600u, 57600u, 115200u, 230400u}) {
    const Rates r = run_at(baud, 2.0);
    const double line_rate = baud / 10.0;  // 8N1: ten bits a character
    const double sent_ratio = r.sent / line_rate;
    const double received_ratio = r.received / line_rate;
    std::printf("%8u %12.0f %12.0f %7.2f%% %12.0f %7.2f%% %8.3f\n", baud, line_rate, r.sent,
                sent_ratio * 100, r.received, received_ratio * 100, r.cpu);
    within = within && std::fabs(sent_ratio - 1) <= 0.01 && std::fabs(received_ratio - 1) <= 0.01;
  }
  std::printf("%s\n", within ? "within 1 % at every speed" : "OUTSIDE 1 %");
  return within ? 0 : 1;
}
