// Every fast path against the byte-at-a-time path on the same input: the
// TTY and ANSI emulators fed a whole queue (they take runs) and fed one
// byte a pump (they cannot); the driver's block calls and its byte calls
// on both queues; the ZMODEM subpacket reader on a link that hands over
// blocks and on one that gives a byte a read, and the ZMODEM escaping of
// a run against its byte-by-byte form. The first byte picks the
// path and its flags. Cells, cursor, session log, back-log, what went to
// the line and what was decoded must be the same, or the target aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/session.h"
#include "capture/backlog.h"
#include "capture/log_file.h"
#include "core/status_line.h"
#include "fuzz_terminal.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "sound/music.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/terminal.h"
#include "transfer/zmodem/zmodem_frame.h"
#include "transfer/zmodem/zmodem_link.h"

namespace {

fuzz::JumpingHost host;
fuzz::FuzzLine line;
std::string sent;
uint8_t log_space[kLogWriteBufferSize];

void reset_terminal(uint8_t flags, bool ansi) {
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  screen_state.wrap_mode = (flags >> 2) & 1;
  clear_screen(0x07);
  set_terminal_mode(ansi ? 1 : 0);
  ansi_state = AnsiState{};
  ansi_end_of_file_reset();
  ansi_music_active = 0;
  insert_mode = (flags >> 6) & 1;
  destructive_motion = (flags >> 3) & 1;
  cr_adds_lf = (flags >> 4) & 1;
  local_echo = 0;
  line_settings.v23_active = 0;
  zok_detector.index = zmodem_detector.index = 0;
  // A download would read the line: the detectors watch and start nothing.
  zok_detector.disabled = zmodem_detector.disabled = 1;
  log_write_buffer = log_space;
  log_fill = 0;
  log_state = (flags >> 5) & 1;
  backlog_init();
  port_flush_rx(1);
  port_flush_tx(1);
  // A pace the last input set would hold this one's bytes back.
  pc::uart(1).set_receive_pace(0);
  sent.clear();
}

// What a terminal run leaves: cells, cursor, log, back-log, line output.
std::string terminal_snapshot() {
  std::string state(reinterpret_cast<const char*>(screen_state.video_memory), 80 * 50 * 2);
  const ScreenState& s = screen_state;
  for (uint8_t field : {s.cursor_col, s.cursor_row, s.text_attr}) state.push_back(field);
  state.append(reinterpret_cast<const char*>(log_space), log_fill);
  state.push_back('|');
  for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos; pos = backlog_next(pos))
    state.push_back(static_cast<char>(backlog.buffer[pos]));
  state.push_back('|');
  return state + sent;
}

std::string run_terminal(uint8_t flags, bool ansi, const uint8_t* data, size_t size, size_t chunk) {
  reset_terminal(flags, ansi);
  line.set_chunk(chunk);
  line.load(data, size);
  for (size_t step = 0; step < 4 * size + 64; ++step) {
    // A paced line (CSI * r) holds its bytes until they are due: let that
    // time pass, as the program's wait for the line would.
    if (uint64_t due = 0; !port_rx_ready(1) && pc::uarts_paced_byte_due(due)) host.pump(due);
    pc::pump_now();
    if (line.drained() && !port_rx_ready(1)) break;
    terminal_step();
  }
  pc::pump_now();
  return terminal_snapshot();
}

// The driver: the bytes received, taken by blocks of changing sizes or
// one by one; then sent, queued as one block or one by one.
std::string run_driver(uint8_t flags, const uint8_t* data, size_t size, bool blocks) {
  port_flush_rx(1);
  port_flush_tx(1);
  pc::uart(1).set_receive_pace(0);
  sent.clear();
  line.set_chunk(SIZE_MAX);
  line.load(data, size);
  std::string taken;
  for (size_t turn = 0; turn < 4 * size + 64 && !(line.drained() && !port_rx_ready(1)); ++turn) {
    pc::pump_now();
    if (blocks) {
      uint8_t buffer[512];
      const size_t want = 1 + (flags + turn * 37) % sizeof buffer;
      const size_t n = port_get_block(1, buffer, want);
      taken.append(reinterpret_cast<const char*>(buffer), n);
    } else {
      while (port_rx_ready(1)) taken.push_back(static_cast<char>(port_get(1)));
    }
  }
  if (blocks) {
    for (size_t at = 0; at < size;) at += port_put_block(1, data + at, size - at), pc::pump_now();
  } else {
    for (size_t i = 0; i < size; ++i) port_put(1, data[i]);
  }
  for (int turn = 0; turn < 64 && port_tx_pending(1) > 0; ++turn) pc::pump_now();
  return taken + '|' + sent;
}

// A link over the input that hands over what a read may take at once, or
// (the byte path) one byte a read.
class InputLink final : public ZmLink {
 public:
  InputLink(const uint8_t* data, size_t size, bool blocks)
      : data_(data), size_(size), blocks_(blocks) {}
  void send(const uint8_t*, size_t) override {}
  uint32_t speed() override { return 2400; }
  bool done() { return !bytes_waiting(); }

 protected:
  int read_one(int) override { return at_ < size_ ? data_[at_++] : kZmLinkTimeout; }
  size_t read_block(uint8_t* buffer, size_t max, int tenths) override {
    if (!blocks_) return ZmLink::read_block(buffer, max, tenths);
    const size_t count = std::min(max, size_ - at_);
    std::memcpy(buffer, data_ + at_, count);
    at_ += count;
    return count;
  }
  bool source_waiting() override { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  bool blocks_;
  size_t at_ = 0;
};

std::string run_subpackets(uint8_t flags, const uint8_t* data, size_t size, bool blocks) {
  InputLink link(data, size, blocks);
  zm::Session s;
  s.link = &link;
  s.rx_crc_kind = flags % 3;
  s.escape_controls = (flags >> 2) & 1;
  const size_t max = 64 + (flags >> 3) * 32;
  std::string decoded;
  uint8_t buffer[1024];
  for (int turn = 0; turn < 4096 && !link.done(); ++turn) {
    size_t length = 0;
    // The whole buffer, not only a subpacket whose CRC held: what was
    // decoded before a failure must be the same too (a random input
    // rarely carries a good CRC).
    std::memset(buffer, 0, sizeof buffer);
    const int end = zm::receive_data(s, buffer, max, length);
    decoded += std::to_string(end) + ':' + std::to_string(length) + ':';
    decoded.append(reinterpret_cast<const char*>(buffer), max);
    if (end == zm::kTimeout || end == zm::kGotCan) break;
  }
  return decoded;
}

// A link that keeps what the frame layer sends.
class KeepingLink final : public ZmLink {
 public:
  void send(const uint8_t* bytes, size_t count) override { kept.append(bytes, bytes + count); }
  std::string kept;

 protected:
  int read_one(int) override { return kZmLinkTimeout; }
  bool source_waiting() override { return false; }
};

// The escaping of a run for the line: taken a run at a time, or byte by
// byte; after a byte `previous` (a CR after '@' is escaped).
std::string run_escapes(uint8_t flags, const uint8_t* data, size_t size, bool blocks) {
  KeepingLink link;
  zm::Session s;
  s.link = &link;
  s.escape_controls = (flags >> 4) & 1;
  s.last_sent = (flags >> 5) & 1 ? '@' : 0;
  if (blocks) {
    zm::send_escaped_block(s, data, size);
  } else {
    for (size_t i = 0; i < size; ++i) zm::send_escaped(s, data[i]);
  }
  zm::flush(s);
  return link.kept + static_cast<char>(s.last_sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (fuzz::start_terminal_machine(host, line), line.sent = &sent, true);
  (void)started;
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const uint8_t* bytes = data + 1;
  const size_t count = size - 1;
  bool same = true;
  switch (flags & 3) {
    case 0:
    case 1: {
      const bool ansi = flags & 1;
      const std::string fast = run_terminal(flags, ansi, bytes, count, SIZE_MAX);
      same = run_terminal(flags, ansi, bytes, count, 1) == fast;
      break;
    }
    case 2:
      same = run_driver(flags, bytes, count, true) == run_driver(flags, bytes, count, false);
      break;
    default:
      same = run_subpackets(flags >> 2, bytes, count, true) ==
                 run_subpackets(flags >> 2, bytes, count, false) &&
             run_escapes(flags, bytes, count, true) == run_escapes(flags, bytes, count, false);
      break;
  }
  if (!same) std::abort();
  return 0;
}
