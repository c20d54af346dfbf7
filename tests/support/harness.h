// Runs the real program (zoka_main) in-process, headless, on the host's
// event loop with a simulated clock: keys are typed through the host key
// decoder, each COM port has a scripted remote (a TestLine), and the
// screen is read from the emulated text memory.
//
// The program runs on a thread of its own, but never at the same time as
// the test: control passes back and forth at the program's host pumps, so
// the test may read and change any global while it holds control. The
// simulated clock only moves while the program runs.
//
//   zoka_test::Harness h;                  // start-up runs to its first wait
//   ASSERT_TRUE(h.wait_for_text("ALT-Z"));
//   h.type("AT\r");
//   h.run_ms(500);
//   EXPECT_EQ(h.take_sent(), "AT\r");
//   h.type("\x1bxo");                      // ALT-X, O
//   EXPECT_TRUE(h.wait_for_exit());
#pragma once
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "config/config_block.h"
#include "pc/line_backend.h"
#include "support/test_line.h"

namespace host {
class EventLoop;
class KeyDecoder;
class PcHost;
class SimulatedClock;
}  // namespace host

namespace zoka_test {

struct HarnessOptions {
  // Command-line words after the program name.
  std::vector<std::string> args;
  // Environment for the run: a value sets the variable, nullopt unsets it.
  // The previous values come back when the harness ends.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // Local wall time at the start (the DOS date and the BIOS ticks).
  std::time_t wall_start = default_wall_start();
  // Changes to the settings record stored in the program image.
  std::function<void(ConfigBlock&)> configure;
  // Ports that have a remote; the others have nothing attached.
  std::vector<int> com_ports = {1, 2, 3, 4};
  // Carrier on every remote from the start.
  bool carrier = false;
  // false: the program file holds no image (as a stripped binary would).
  bool program_image = true;
  // A real backend instead of the TestLine on a port (a telnet line to a
  // loopback server, a pty...), made on the harness's event loop. Return
  // nullptr to leave the port with its TestLine.
  std::function<std::unique_ptr<pc::LineBackend>(host::EventLoop& loop, int com)> make_backend;
  // Real milliseconds the simulated clock lets a real peer answer before
  // it jumps to the next deadline (0: jump at once).
  int real_wait_ms = 0;
  // The closing-screen block of the image; empty: a block without picture.
  std::vector<uint8_t> closing_block;
  // A mouse on the emulated driver, fed by the mouse reports typed in.
  bool mouse = false;

  // 2024-03-15 10:00:00 local time: an ordinary day, no greeting.
  static std::time_t default_wall_start();
  static std::time_t local_time(int year, int month, int day, int hour = 10, int minute = 0);
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // --- running (simulated milliseconds)
  void run_ms(uint64_t ms);
  // Runs until `condition` holds (checked at every host pump) or the time
  // is up; returns whether it held.
  bool run_until(const std::function<bool()>& condition, uint64_t timeout_ms = 10000);
  bool wait_for_text(std::string_view utf8, uint64_t timeout_ms = 10000);
  bool wait_for_sent(std::string_view bytes, uint64_t timeout_ms = 10000);
  bool wait_for_exit(uint64_t timeout_ms = 60000);
  uint64_t now_us() const;
  uint64_t now_ms() const { return now_us() / 1000; }

  // --- keys, as a host terminal sends them ("\x1bx" is ALT-X)
  void type(std::string_view host_bytes);
  // One PC key straight to the keyboard controller.
  void press(uint8_t scan_code, uint8_t character, uint8_t shift_flags = 0);

  // --- the remotes; com 0 is the line port of the settings record. A port
  // given a real backend has no TestLine.
  TestLine& line(int com = 0);
  void remote_send(std::string_view bytes, int com = 0);
  const std::string& sent_bytes(int com = 0);
  std::string take_sent(int com = 0);
  void set_carrier(bool on, int com = 0);

  // --- the screen
  int columns() const;
  int rows() const;
  std::string row(int row) const;   // UTF-8, trailing blanks kept
  std::string screen_text() const;  // every row, '\n' after each
  uint8_t char_at(int col, int row) const;
  // `count` CP437 cells from (col, row).
  std::string cells(int col, int row, int count) const;
  uint8_t attr_at(int col, int row) const;
  int cursor_col() const;
  int cursor_row() const;
  // Header (geometry, cursor), the text rows, then the attribute rows in hex.
  std::string dump() const;

  // --- the program
  bool exited() const { return exited_; }
  int exit_status() const { return exit_status_; }
  // What the program wrote to its standard output, in UTF-8.
  std::string stdout_text() const;
  const std::string& image_path() const { return image_path_; }
  host::EventLoop& loop();

 private:
  void program_thread_main();
  uint64_t pre_poll(uint64_t now_us);
  void give_control_to_program();
  void park_program(std::unique_lock<std::mutex>& lock);
  void write_image(const HarnessOptions& options);
  void set_environment(const HarnessOptions& options);
  void restore_environment();
  static void capture_stdout(const char* text);

  HarnessOptions options_;
  std::unique_ptr<host::SimulatedClock> clock_;
  std::unique_ptr<host::EventLoop> loop_;
  std::unique_ptr<host::PcHost> host_;
  std::unique_ptr<host::KeyDecoder> decoder_;
  std::unique_ptr<TestLine> lines_[5];
  std::unique_ptr<pc::LineBackend> real_backends_[5];
  int line_port_ = 1;

  std::string image_dir_;
  std::string image_path_;
  std::vector<std::string> argv_storage_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;

  // Who runs: the test or the program. Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  bool program_turn_ = false;
  bool stopping_ = false;
  uint64_t stop_at_us_ = 0;
  std::function<bool()> condition_;
  bool condition_met_ = false;

  bool exited_ = false;
  int exit_status_ = -1;
  std::string stdout_cp437_;
  std::thread program_;
};

}  // namespace zoka_test
