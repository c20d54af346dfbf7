#include "capture/block_send.h"

#include <cstring>

#include "base/fold_ascii.h"
#include "base/timing.h"
#include "capture/capture_links.h"
#include "capture/memo.h"
#include "config/config_block.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"

uint8_t block_annotated = 0;

namespace {

constexpr int kAnnotationMax = 18;
constexpr uint8_t kMinitelSeparator = 0x13;

void step_while_input() {
  while (port_rx_ready(line_settings.port) && capture_links.terminal_step)
    capture_links.terminal_step();
}

void wait_tx_room() {
  port_wait_tx_room(line_settings.port, 2);
}

}  // namespace

std::string annotation_text() {
  return std::string(config.quote_prefix, strnlen(config.quote_prefix, kAnnotationMax));
}

void send_block() {
  const bool videotex = capture_in_videotex();
  const int limit = (videotex ? capture_links.videotex_right : screen_state.right_margin) - 2;
  const int port = line_settings.port;
  for (int line = 0; line < kBlockLines && block_buffer[line][0] != '\0'; ++line) {
    step_while_input();  // the echo of the previous line comes first
    int col = screen_state.cursor_col;
    if (block_annotated) {
      for (char ch : annotation_text()) {
        step_while_input();
        wait_tx_room();
        port_put(port, static_cast<uint8_t>(ch));
        ++col;
      }
    }
    for (const char* p = block_buffer[line]; *p; ++p) {
      step_while_input();
      wait_tx_room();
      uint8_t byte = static_cast<uint8_t>(*p);
      if (col < limit) {
        if (videotex) fold_to_ascii(byte);
        port_put(port, byte);
      }
      ++col;
    }
    if (videotex) {
      port_put(port, kMinitelSeparator);
      port_put(port, 'H');
    } else {
      port_put(port, '\r');
    }
    delay_ms(line_end_pause_ms(line_settings.speed));
  }
}
