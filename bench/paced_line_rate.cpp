// ZOKA_PACING on the real clock: a paced line over the loop wire, written
// and read as fast as it lets, for two seconds at each speed. The rate
// reached in each direction is set against the configured one, with the
// process's CPU time to show that the waits block instead of spinning.
// Target: within 1 % of the line rate at every speed.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/loop_line.h"
#include "host/line/paced_line.h"

namespace {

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
  std::printf("%8s %12s %12s %8s %12s %8s %8s\n", "bauds", "line B/s", "sent B/s", "sent",
              "received", "recv", "CPU s");
  for (uint32_t baud : {9600u, 57600u, 115200u}) {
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
