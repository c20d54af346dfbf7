// The ANSI emulator's runs against its byte path: random bytes received one
// ansi_receive at a time, then again as the step takes them (a byte and the
// run behind it), from the same start. Screen, cursor, modes, parser record
// and back-log must end the same, or the target aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/backlog.h"
#include "core/status_line.h"
#include "fuzz_terminal.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

namespace {

fuzz::JumpingHost host;
fuzz::FuzzLine line;

void reset_terminal(uint8_t flags) {
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  status_hidden = flags & 1;
  screen_state.bottom_row = static_cast<uint8_t>(23 + status_hidden);
  clear_screen(0x07);
  set_terminal_mode(1);
  ansi_state = AnsiState{};
  ansi_end_of_file_reset();
  ansi_music_active = (flags >> 1) & 1;
  insert_mode = (flags >> 2) & 1;
  destructive_motion = (flags >> 3) & 1;
  screen_state.wrap_mode = (flags >> 4) & 1;
  zok_detector.index = zmodem_detector.index = 0;
  // A download would read the line: the detectors watch and start nothing.
  zok_detector.disabled = zmodem_detector.disabled = 1;
  backlog_init();
  port_flush_rx(1);
}

// Everything the bytes may change, as bytes.
std::vector<uint8_t> snapshot() {
  std::vector<uint8_t> state(screen_state.video_memory, screen_state.video_memory + 80 * 50 * 2);
  const ScreenState& s = screen_state;
  for (uint8_t field :
       {s.cursor_col, s.cursor_row, s.text_attr, s.wrap_mode, s.scroll_left, s.scroll_top,
        s.right_margin, s.bottom_row, insert_mode, destructive_motion})
    state.push_back(field);
  const AnsiState& a = ansi_state;
  for (uint8_t field :
       {a.parser_state, a.designation_pending, a.graphics_set, a.origin_mode,
        a.application_cursor_keys, a.saved.col, a.saved.row, a.saved.attr, a.saved.graphics,
        a.param_fields, a.param_digits, a.param_digits_before, a.param_other})
    state.push_back(field);
  state.insert(state.end(), a.sequence, a.sequence + kAnsiSequenceSize);
  for (int16_t value :
       {a.params[0], a.params[1], a.params[2], a.params[3], a.params[4], a.param_value}) {
    state.push_back(static_cast<uint8_t>(value));
    state.push_back(static_cast<uint8_t>(value >> 8));
  }
  for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos; pos = backlog_next(pos))
    state.push_back(backlog.buffer[pos]);
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (fuzz::start_terminal_machine(host, line), true);
  (void)started;
  if (size < 1) return 0;
  reset_terminal(data[0]);
  for (size_t i = 1; i < size; ++i) ansi_receive(data[i]);
  const std::vector<uint8_t> by_bytes = snapshot();
  reset_terminal(data[0]);
  ansi_receive_bytes(data + 1, size - 1);
  if (snapshot() != by_bytes) std::abort();
  return 0;
}
