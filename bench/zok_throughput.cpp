// ZOK from this program to a second copy of its receive (a child process
// behind the relay), next to lrzsz's sx -k to rx on the same relay and the
// same file, unpaced and at 57600 bauds 8N1 (5760 bytes a second). On the
// paced line a text with long runs must beat the line's raw rate thanks to
// the compression. The sender's time runs to the last byte on its line;
// the end of its window that follows is a wait of its own, shown beside it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/config_block.h"
#include "host/line/exec_line.h"
#include "pc/dos_files.h"
#include "support/transfer_bench.h"
#include "transfer/zok/zok.h"

namespace {

// `--zok-receive FOLDER`: the receive on standard input, once the start
// text came.
int run_receiver_if_asked(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--zok-receive") != 0) return -1;
  bench::BenchPc pc;
  pc.attach(bench::stdin_line(pc.loop()), 57600);
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", argv[2]);
  while (zok_read_line(30) > 0)
    if (std::strcmp(zok_line_buffer, "@@!@@") == 0) {
      zok_receive();
      return 0;
    }
  return 1;
}

bench::TransferTimes ours(const bench::TempDir& dir, const std::string& relay,
                          const std::string& source) {
  bench::BenchPc pc;
  std::string receiver = dir.path + "/in";
  std::filesystem::create_directory(receiver);
  auto line = std::make_unique<host::ExecLine>(
      pc.loop(), relay + " " + bench::self_path() + " --zok-receive " + receiver);
  if (!line->open().empty()) return {-1, 0};
  pc.attach(std::move(line), 57600);
  std::snprintf(transfer_file_name, sizeof transfer_file_name, "%s", source.c_str());
  transfer_handle = pc::dos_open(source.c_str(), pc::kDosRead);
  const uint64_t start = bench::now_ns();
  zok_send(kSendPlain);
  return pc.times_since(start);
}

double reference(const bench::TempDir& dir, const std::string& relay, const std::string& name) {
  return bench::timed_shell("cd '" + dir.path + "' && socat 'EXEC:sx -k " + name +
                            "' 'EXEC:" + relay + " rx -c -t 50 ref.out' 2>/dev/null");
}

void run(const char* title, double rate, size_t size, bool text) {
  bench::TempDir dir;
  const std::string name = text ? "texte.txt" : "hasard.bin";
  const std::string source = dir.path + "/" + name;
  if (text)
    bench::write_text_with_runs(source, size);
  else
    bench::write_random_file(source, size);
  const std::string relay =
      bench::self_path() + " --relay " + std::to_string(static_cast<int>(rate));
  const bench::TransferTimes times = ours(dir, relay, source);
  const double mine = times.transfer_s;
  const double lrzsz = reference(dir, relay, name);
  const bool same = bench::same_prefix(source, dir.path + "/in/" + name, size) &&
                    bench::same_prefix(source, dir.path + "/ref.out", size);
  std::printf("%-34s %8zu bytes  zok %7.2f s (%8.0f B/s)  sx -k %7.2f s (%8.0f B/s)  ratio %.2f",
              title, size, mine, size / mine, lrzsz, size / lrzsz, lrzsz / mine);
  if (rate > 0) std::printf("  raw line %.2f s", size / rate);
  std::printf("  then the window's end %.2f s", times.closing_s);
  std::printf("%s\n", same ? "" : "  FILE DIFFERS");
}

}  // namespace

int main(int argc, char** argv) {
  const int relay = bench::run_relay_if_asked(argc, argv);
  if (relay >= 0) return relay;
  const int receiver = run_receiver_if_asked(argc, argv);
  if (receiver >= 0) return receiver;
  std::printf("ZOK send to a second zoka against sx -k -> rx -c (ratio > 1: zok faster)\n");
  run("unpaced, random", 0, 5 * 1024 * 1024, false);
  run("unpaced, text with runs", 0, 4 * 1024 * 1024, true);
  run("paced 57600 8N1, random", 5760, 64 * 1024, false);
  run("paced 57600 8N1, text with runs", 5760, 128 * 1024, true);
  return 0;
}
