// The running program at its terminal for the dialer tests: the line port
// is a scripted remote that plays the modem, the clock is simulated.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "../core/commands_fixture.h"
#include "config/config_block.h"
#include "config/config_text.h"
#include "pc/cp437.h"
#include "support/harness.h"

namespace zoka_test {

struct EntryValues {
  const char* name = "Test";
  const char* number = "5551234";
  uint16_t baud = 2400;
  uint8_t v23 = 0;
  uint8_t terminal = 1;
  const char* enq_id = "";
};

inline void set_entry(ConfigBlock& b, int index, const EntryValues& v) {
  DirectoryEntry& e = b.directory[index];
  std::memset(&e, 0, sizeof e);
  set_config_text(e.name, v.name);
  set_config_text(e.number, v.number);
  set_config_text(e.enq_id, v.enq_id);
  e.baud_rate = v.baud;
  e.parity = v.v23 ? 2 : 0;
  e.data_bits = v.v23 ? 7 : 8;
  e.stop_bits = 1;
  e.v23_mode = v.v23;
  e.terminal = v.terminal;
}

class DialerTest : public CommandKeys {
 protected:
  // Entry 1 is a plain BBS at 5551234 unless `options` says otherwise.
  void start(HarnessOptions options = {}) {
    options.configure = [more = std::move(options.configure)](ConfigBlock& b) {
      set_entry(b, 0, {});
      if (more) more(b);
    };
    CommandKeys::start(std::move(options));
  }
  // The dialer's countdowns move each second: keys get less time here.
  void key(std::string_view host_bytes, uint64_t run_ms = 300) {
    CommandKeys::key(host_bytes, run_ms);
  }
  // A phonebook file with `text` for the built-in modem, removed at the end;
  // its path.
  std::string phonebook(const std::string& text) {
    char path[] = "/tmp/zoka-test-book-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    book_ = path;
    return written ? book_ : "";
  }
  ~DialerTest() override {
    if (!book_.empty()) unlink(book_.c_str());
  }
  std::string book_;

  // Runs until `condition` holds, in short steps: each step lets the real
  // peer some real time, however long the program sleeps.
  bool settle(const std::function<bool()>& condition, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      if (condition()) return true;
      h->run_ms(50);
    }
    return condition();
  }
  // `count` CP437 cells from (col, row) compared with a UTF-8 text.
  bool cells_are(int col, int row, std::string_view utf8) const {
    const std::string wanted = cp437(utf8);
    return cells(col, row, static_cast<int>(wanted.size())) == wanted;
  }
  static std::string cp437(std::string_view utf8);
  bool row_holds(int row, std::string_view utf8) const {
    return h->row(row).find(utf8) != std::string::npos;
  }
  // Runs until the program has sent `bytes` (from what it sent since the
  // last take) and returns the simulated time then.
  uint64_t sent_at_ms(std::string_view bytes, uint64_t timeout_ms = 120'000) {
    EXPECT_TRUE(h->wait_for_sent(bytes, timeout_ms)) << "never sent: " << bytes;
    return h->now_ms();
  }
};

inline std::string DialerTest::cp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t code = c;
    int length = 1;
    if (c >= 0xF0)
      code = c & 0x07, length = 4;
    else if (c >= 0xE0)
      code = c & 0x0F, length = 3;
    else if (c >= 0xC0)
      code = c & 0x1F, length = 2;
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    out += static_cast<char>(pc::unicode_to_cp437(code));
  }
  return out;
}

}  // namespace zoka_test
