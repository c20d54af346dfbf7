// XMODEM-1K from this program to lrzsz's rx, next to lrzsz's own sx -k to
// rx in the same run, both through the same relay: unpaced, then paced at
// 57600 bauds 8N1 (5760 bytes a second each way). The program's time runs
// to the last byte on its line; the end of its window that follows (three
// beeps) is a wait of its own, shown beside it.
// Target on the paced line: no slower than sx -k (which loses seconds to
// fixed waits); the waits left are the protocol's own turn-arounds.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/line/exec_line.h"
#include "pc/dos_files.h"
#include "support/transfer_bench.h"
#include "transfer/xmodem/xmodem.h"

namespace {

// The transfer's times; negative when the send failed.
bench::TransferTimes ours(const bench::TempDir& dir, const std::string& relay,
                          const std::string& source) {
  bench::BenchPc pc;
  auto line = std::make_unique<host::ExecLine>(
      pc.loop(), "cd '" + dir.path + "' && exec " + relay + " rx -c -t 50 ours.out 2>/dev/null");
  if (!line->open().empty()) return {-1, 0};
  pc.attach(std::move(line), 57600);
  const int handle = pc::dos_open(source.c_str(), pc::kDosRead);
  const uint64_t start = bench::now_ns();
  const int ok = xmodem_send(kYmodemBlock, handle);
  bench::TransferTimes times = pc.times_since(start);
  pc::dos_close(handle);
  if (!ok) times.transfer_s = -times.transfer_s;
  return times;
}

double reference(const bench::TempDir& dir, const std::string& relay) {
  return bench::timed_shell("cd '" + dir.path + "' && socat 'EXEC:sx -k source.bin' 'EXEC:" +
                            relay + " rx -c -t 50 ref.out' 2>/dev/null");
}

void run(const char* title, double rate, size_t size) {
  bench::TempDir dir;
  const std::string source = dir.path + "/source.bin";
  bench::write_random_file(source, size);
  const std::string relay =
      bench::self_path() + " --relay " + std::to_string(static_cast<int>(rate));
  const bench::TransferTimes times = ours(dir, relay, source);
  const double mine = times.transfer_s;
  const double lrzsz = reference(dir, relay);
  const bool same = bench::same_prefix(source, dir.path + "/ours.out", size) &&
                    bench::same_prefix(source, dir.path + "/ref.out", size);
  std::printf(
      "%-28s %8zu bytes  zoka %7.2f s (%8.0f B/s)  sx -k %7.2f s (%8.0f B/s)  ratio %.2f  "
      "then the window's end %.2f s%s\n",
      title, size, mine, size / mine, lrzsz, size / lrzsz, lrzsz / mine, times.closing_s,
      same ? "" : "  FILE DIFFERS");
}

}  // namespace

int main(int argc, char** argv) {
  const int relay = bench::run_relay_if_asked(argc, argv);
  if (relay >= 0) return relay;
  std::printf("XMODEM-1K send: zoka -> rx -c against sx -k -> rx -c (ratio > 1: zoka faster)\n");
  run("unpaced", 0, 4 * 1024 * 1024);
  run("paced 57600 8N1", 5760, 128 * 1024);
  return 0;
}
