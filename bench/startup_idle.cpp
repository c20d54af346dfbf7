// Start to first frame, and the CPU the idle program costs over 10 s.
// Targets: first frame within 50 ms of the work around the start-up pause,
// idle below 1% of one core.
#include <chrono>
#include <cstdio>

#include "support/pty_program.h"

int main() {
  using namespace std::chrono;
  // The prescribed 100 ms pause at the start of start-up is not the
  // program's work; it is taken off the measured time.
  constexpr double kStartPauseMs = 100.0;
  auto start = steady_clock::now();
  zoka_bench::PtyProgram program(zoka_bench::program_path(), {"ZOKA_COM3=loop"});
  // The first frame: the alternate screen is entered with the start screen.
  bool drawn =
      program.read_until("\x1b[?1049h", seconds(5)) && program.read_until("ALT-Z", seconds(5));
  double first_frame_ms = duration<double, std::milli>(steady_clock::now() - start).count();
  if (!drawn) {
    std::printf("first frame: not seen within 5 s\n");
    return 1;
  }
  std::printf("start to first frame: %.1f ms (%.1f ms without the start-up pause)\n",
              first_frame_ms, first_frame_ms - kStartPauseMs);

  program.drain_for(seconds(2));  // let start-up finish (modem set-up string)
  double cpu_before = program.cpu_seconds();
  auto idle_start = steady_clock::now();
  program.drain_for(seconds(10));
  double wall = duration<double>(steady_clock::now() - idle_start).count();
  double cpu = program.cpu_seconds() - cpu_before;
  std::printf("idle CPU over %.1f s: %.3f s = %.2f%% of one core\n", wall, cpu, 100.0 * cpu / wall);
  bool ok = first_frame_ms - kStartPauseMs < 50.0 && cpu / wall < 0.01;
  std::printf("%s\n", ok ? "within targets" : "OUTSIDE TARGETS");
  return ok ? 0 : 1;
}
