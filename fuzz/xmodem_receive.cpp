// Fuzz target: the XMODEM / 1 KB receive fed whatever a sender may put on
// the line (the first byte picks the block size the menu chose). Nothing
// may crash, and the file only ever holds whole blocks, no more of them
// than the line could have carried.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_terminal.h"
#include "pc/dos_files.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "transfer/xmodem/xmodem.h"

namespace {

fuzz::JumpingHost host;
fuzz::FuzzLine line(64);
char file_path[] = "/tmp/zoka-fuzz-xmodem-XXXXXX";

void start_machine() {
  fuzz::start_terminal_with_file(host, line, file_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (start_machine(), true);
  (void)started;
  if (size == 0) return 0;
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  clear_screen(0x07);
  port_flush_rx(1);
  line.load(data + 1, size - 1);
  // Once the input is used up every wait ends by its time-out; the typed
  // Ctrl-X only bounds a run that would not.
  host.begin_run(1'000'000);

  const int block_size = (data[0] & 1) ? kYmodemBlock : kXmodemBlock;
  const int handle = pc::dos_open(file_path, pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
  if (handle == pc::kDosNoHandle) std::abort();
  xmodem_receive(block_size, handle);
  pc::dos_close(handle);

  const auto written = std::filesystem::file_size(file_path);
  if (written % kXmodemBlock != 0) std::abort();
  // Each block costs its data and at least four bytes of framing.
  if (written > size) std::abort();
  return 0;
}
