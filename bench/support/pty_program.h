// Runs the built program on a pseudo-terminal for benchmarks: spawn, read
// what it draws, type into it, read its CPU time.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zoka_bench {

class PtyProgram {
 public:
  PtyProgram(const std::string& path, const std::vector<std::string>& environment, int cols = 80,
             int rows = 25, const std::vector<std::string>& args = {});
  ~PtyProgram();

  // Reads output until `marker` appears or the time-out passes; true if seen.
  bool read_until(const std::string& marker, std::chrono::milliseconds timeout);
  // Reads and discards output for `duration` (keeps the pty drained).
  void drain_for(std::chrono::milliseconds duration);
  void type(const std::string& bytes);
  // Appends to `out` what the program writes within `timeout` (returns at
  // the first output); false once the program's side is closed.
  bool read_some(std::string& out, std::chrono::milliseconds timeout);
  // User plus system CPU time of the child so far, in seconds.
  double cpu_seconds() const;
  pid_t pid() const { return pid_; }
  size_t output_bytes() const { return total_output_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string window_;  // tail of the output, to find markers across reads
  size_t total_output_ = 0;
};

// The built program, or the one ZOKA_BENCH_PROGRAM names.
std::string program_path();

}  // namespace zoka_bench
