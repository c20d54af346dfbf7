// A TTY terminal on COM1 over a test line, on the simulated clock, with a
// fresh 80x25 colour screen and an empty back-log for each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/session.h"
#include "capture/backlog.h"
#include "config/config_block.h"
#include "core/commands.h"
#include "core/status_line.h"
#include "input/keyboard.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "sound/music.h"
#include "sound/sound_links.h"
#include "support/sim_host.h"
#include "support/test_line.h"
#include "term/terminal.h"

class TerminalTest : public ::testing::Test {
 protected:
  static constexpr int kLinePort = 1;

  void SetUp() override {
    config = default_config();
    sound_effects_active = 0;
    status_hidden = 0;

    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    clear_screen(0x07);

    ASSERT_TRUE(backlog_init());
    set_terminal_mode(0);
    local_echo = cr_adds_lf = insert_mode = 0;
    destructive_motion = 1;
    answer_back = answer_back_text;
    answer_back_text[0] = 0;
    serial_links.command_key = dispatch_command;
    serial_links.status_changed = draw_status_line;
    sound_links.background_step = ansi_step;

    line.set_cts(true);
    line.set_dsr(true);
    pc::uart(kLinePort).attach(&line);
    line_settings = LineSettings{kLinePort, 9600, 0, 8, 1, 1, 0};
    ASSERT_TRUE(port_open(kLinePort, 9600, 0, 8, 1, 4096, 10240));
  }

  void TearDown() override {
    while (screen_state.screen_saved) restore_screen();
    port_close(kLinePort);
    // The line is a member and dies with the test, so the UART must not keep its address.
    pc::uart(kLinePort).attach(nullptr);
  }

  // Runs terminal steps until no key and no received byte is left.
  void run_terminal() {
    for (int turn = 0; turn < 100000; ++turn) {
      pc::pump_now();
      if (!key_waiting() && !port_rx_ready(kLinePort) && line.waiting() == 0) return;
      // Bytes held back by a receive pace come when they are due.
      if (!key_waiting() && !port_rx_ready(kLinePort) && pc::uart(kLinePort).receive_pace() != 0)
        pc::wait_for_event(pc::now_us() + 1'000'000);
      terminal_step();
    }
    FAIL() << "the terminal never became idle";
  }

  void receive(std::string_view bytes) {
    line.inject(bytes);
    run_terminal();
  }

  static void press(uint8_t character, uint8_t scan_code = 0x10) {
    pc::keyboard_event(scan_code, character, 0);
  }

  // What the program queued on the line so far (taken from the test line).
  std::string sent() {
    pc::pump_now();
    return line.take_sent();
  }

  static std::string row_text(int row, int first_col = 0, int count = 80) {
    std::string text;
    for (int col = first_col; col < first_col + count; ++col)
      text += static_cast<char>(read_char_at(col, row));
    return text;
  }

  static std::string backlog_text() {
    std::string bytes;
    // Walks the ring from the oldest byte to the write position; equal positions mean an empty
    // back-log.
    for (uint16_t pos = backlog.oldest_pos; pos != backlog.write_pos; pos = backlog_next(pos))
      bytes += static_cast<char>(backlog.buffer[pos]);
    return bytes;
  }

  static void cursor_to(uint8_t col, uint8_t row) { goto_xy(col, row); }

  zoka_test::SimHost host;
  zoka_test::TestLine line;
  // Room for 40 characters and the ending zero.
  char answer_back_text[41] = {};
};
