// Fuzz target: a whole ZOK receive fed whatever a sender may put on the
// line after the start text: the fields line, plain or marked packets,
// end lines and breaks (the first input byte picks whether a kept part
// waits to be resumed). Nothing may crash, nothing lands outside the
// download folder, and a receive that said "#" left its file whole under
// its name.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_terminal.h"
#include "transfer/zok/zok.h"

namespace {

fuzz::JumpingHost host;
fuzz::FuzzLine line(97);
std::string sent;
std::string folder;

void start_machine() {
  fuzz::start_terminal_machine(host, line);
  char pattern[] = "/tmp/zoka-fuzz-zok-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder = pattern;
  std::atexit([] { std::filesystem::remove_all(folder); });
  line.sent = &sent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (start_machine(), true);
  (void)started;
  if (size == 0) return 0;
  fuzz::start_ansi_screen();
  port_flush_rx(1);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/DL");
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/DL/", folder.c_str());
  config.zok_resume = data[0] & 1;
  if (data[0] & 2) {
    // A kept part a resume may continue.
    FILE* kept = std::fopen((folder + "/DL/.a.bin.part").c_str(), "wb");
    if (!kept) std::abort();
    for (int i = 0; i < 4000; ++i) std::fputc(i & 0xFF, kept);
    std::fclose(kept);
  }
  sent.clear();
  line.load(data + 1, size - 1);
  // Past the input every wait is a second of silence: the typed Ctrl-X
  // ends the receive soon after.
  host.begin_run(2'000);
  zok_receive();

  // Only the download folder was written in.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != "DL") std::abort();
  // "#" went out only for a file that took its name.
  if (sent.find("#\r") != std::string::npos && sent.find("#BREAK#") == std::string::npos) {
    bool named = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/DL"))
      named |= entry.path().filename().string()[0] != '.';
    if (!named) std::abort();
  }
  return 0;
}
