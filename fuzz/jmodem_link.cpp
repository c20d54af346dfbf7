// Fuzz target: the JMODEM receive fed whatever a sender may put on the
// line: the synchronisation bytes, block lengths, flags, numbers, data and
// checks. Nothing may crash, and the file never holds more than the blocks
// the line could have carried can expand to.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_terminal.h"
#include "pc/dos_files.h"
#include "transfer/batch/batch_protocols.h"

// The line hands over a few bytes a read, as a real one does.
fuzz::FuzzLine line(61);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::JumpingHost host;
  static char file_path[] = "/tmp/zoka-fuzz-jmodem-XXXXXX";
  static const bool started = (fuzz::start_terminal_with_file(host, line, file_path), true);
  (void)started;
  fuzz::start_ansi_screen();
  port_flush_rx(1);
  line.load(data, size);
  host.begin_run(20'000);
  const int handle = pc::dos_open(file_path, pc::kDosReadWrite | pc::kDosCreate | pc::kDosTruncate);
  if (handle == pc::kDosNoHandle) std::abort();
  jmodem_receive(handle);
  pc::dos_close(handle);
  // A run of RLE expands 3 line bytes into at most 255 file bytes.
  std::error_code error;
  const auto written = std::filesystem::file_size(file_path, error);
  if (!error && written > size * 86) std::abort();
  return 0;
}
