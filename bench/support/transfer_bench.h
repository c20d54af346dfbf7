// What the transfer benchmarks share: a relay that paces a child program's
// line (both ways) at a byte rate, the emulated PC set up around the line
// port with a real clock, and wall-clock timing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/clock.h"
#include "host/event_loop.h"
#include "host/pc_host.h"
#include "pc/line_backend.h"

namespace bench {

// `program --relay BYTES_PER_S command...`: runs the command on a
// socketpair and copies between it and this process's standard input
// (a socket), at most BYTES_PER_S each way (0: as fast as it goes). Returns
// the exit status to end with, or -1 when the arguments are not a relay.
int run_relay_if_asked(int argc, char** argv);

// The emulated PC on a real clock with COM1 on `backend` at `speed` 8N1.
class BenchPc {
 public:
  BenchPc();
  ~BenchPc();
  void attach(std::unique_ptr<pc::LineBackend> backend, uint16_t speed);
  host::EventLoop& loop() { return loop_; }
  // How long the end of a transfer window takes here: three beeps and the
  // 2-second pause.
  double end_signal_seconds();

 private:
  host::RealClock clock_;
  host::EventLoop loop_{clock_};
  host::PcHost host_{loop_};
  std::unique_ptr<pc::LineBackend> backend_;
};

// A line on this process's standard input socket (the relay's side).
std::unique_ptr<pc::LineBackend> stdin_line(host::EventLoop& loop);

// Runs a shell command and waits for it; its wall time in seconds.
double timed_shell(const std::string& command);

// The running benchmark's own path, for the relay and receive modes.
std::string self_path();

double seconds_since(uint64_t start_ns);
uint64_t now_ns();

// A private folder under /tmp, removed by the destructor.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
};

// Writes `size` bytes of random data or of text with long runs.
void write_random_file(const std::string& path, size_t size);
void write_text_with_runs(const std::string& path, size_t size);
bool same_prefix(const std::string& a, const std::string& b, size_t size);

}  // namespace bench
