/*
 * Runs the program on its own thread in strict alternation with the test. A run call sets a stop
 * time and perhaps a condition, hands over the turn and blocks; the hook before each host poll
 * checks both and parks the program when either is met. The turn flag, guarded by one mutex and
 * condition variable, is what lets the two threads share the screen, the lines and the captured
 * output without further locks. Construction prepares the emulated machine, program file and
 * environment before the thread starts, and destruction ends the thread before taking them down.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "config/program_image.h"
#include "core/startup.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/pc_host.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/mouse_feed.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/uart.h"
#include "pc/video.h"

namespace zoka_test {
namespace {

// Thrown from the host pump to end a program that is still running when
// its harness goes away.
struct ProgramStopped {};

// The stdout writer is a plain function without an object, so it finds its harness here. This and
// the global pc state allow one live harness at a time.
Harness* g_capturing = nullptr;

std::string cp437_to_utf8(std::string_view cp437, bool blank_nul) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c == 0 && blank_nul)
      out += ' ';
    else if (c < 0x20 || c == 0x7F)
      out += static_cast<char>(c);  // control codes of a text stream stay themselves
    else
      host::append_utf8(out, pc::kCp437ToUnicode[c]);
  }
  return out;
}

std::string cell_utf8(uint8_t c) {
  std::string out;
  host::append_glyph(out, c);
  return out;
}

}  // namespace

std::time_t HarnessOptions::default_wall_start() {
  return local_time(2024, 3, 15);
}

std::time_t HarnessOptions::local_time(int year, int month, int day, int hour, int minute) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // A negative value makes mktime work out whether summer time applies on that date, so the
  // requested local hour is kept.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
  clock_ = std::make_unique<host::SimulatedClock>(options_.wall_start);
  loop_ = std::make_unique<host::EventLoop>(*clock_);
  host_ = std::make_unique<host::PcHost>(*loop_);
  pc::set_host(host_.get());
  pc::bios_set_video_mode(3);  // a blank screen, whatever ran before
  decoder_ = std::make_unique<host::KeyDecoder>([](const host::PcKey& key) {
    pc::keyboard_event(key.scan_code, key.character, key.shift_flags);
  });
  pc::mouse_driver_attach(options_.mouse);
  if (options_.mouse) decoder_->set_mouse_sink(host::MouseFeed{});

  clock_->set_real_wait_ms(options_.real_wait_ms);
  for (int com : options_.com_ports) {
    if (com < 1 || com > 4) continue;
    // An empty result falls through to the scripted line below, so a factory can serve some ports
    // and leave the others alone.
    if (options_.make_backend) real_backends_[com] = options_.make_backend(*loop_, com);
    if (real_backends_[com]) {
      pc::uart(com).attach(real_backends_[com].get());
      continue;
    }
    lines_[com] = std::make_unique<TestLine>();
    // A modem that is switched on: ready, clear to send.
    lines_[com]->set_cts(true);
    lines_[com]->set_dsr(true);
    lines_[com]->set_dcd(options_.carrier);
    pc::uart(com).attach(lines_[com].get());
  }

  write_image(options_);
  set_environment(options_);
  g_capturing = this;
  pc::set_stdout_writer(&Harness::capture_stdout);
  loop_->add_pre_poll_hook([this](uint64_t now) { return pre_poll(now); });

  // The new thread waits for its turn at once, so nothing of the program runs until run_ms hands
  // over control.
  program_ = std::thread([this] { program_thread_main(); });
  run_ms(0);  // start-up runs up to its first wait
}

Harness::~Harness() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A parked program wakes, sees the flag and throws ProgramStopped, which unwinds zoka_main
    // back to its thread. If the program has already ended, the join returns directly.
    stopping_ = true;
    program_turn_ = true;
    turn_changed_.notify_all();
  }
  program_.join();
  for (int com = 1; com <= 4; ++com) {
    // The UART is detached before its backend is destroyed, so that it never holds a pointer to a
    // dead object.
    if (lines_[com] || real_backends_[com]) pc::uart(com).attach(nullptr);
    real_backends_[com].reset();
  }
  pc::set_stdout_writer(nullptr);
  pc::mouse_driver_attach(false);
  g_capturing = nullptr;
  pc::set_host(nullptr);
  restore_environment();
  if (!image_dir_.empty()) std::system(("rm -rf '" + image_dir_ + "'").c_str());
}

void Harness::write_image(const HarnessOptions& options) {
  char pattern[] = "/tmp/zoka-harness-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return;
  image_dir_ = dir;
  image_path_ = image_dir_ + "/ZOKA.EXE";
  ConfigBlock record = default_config();
  if (options.configure) options.configure(record);
  line_port_ = record.port_number >= 1 && record.port_number <= 4 ? record.port_number : 1;
  std::vector<uint8_t> image(64, 0x90);  // a program with nothing after it
  if (options.program_image) {
    image = build_program_image(
        record, options.closing_block.empty() ? empty_closing_block() : options.closing_block);
    const std::vector<uint8_t> trailer = image_trailer(0);
    image.insert(image.end(), trailer.begin(), trailer.end());
  }
  std::ofstream out(image_path_, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
}

void Harness::set_environment(const HarnessOptions& options) {
  for (const auto& [name, value] : options.env) {
    const char* old = std::getenv(name.c_str());
    saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

void Harness::restore_environment() {
  // Undone last to first because a name may be listed twice. Its second entry saved the value set
  // by the first, so only the first entry, restored last, holds the original.
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
  saved_env_.clear();
}

void Harness::capture_stdout(const char* text) {
  if (g_capturing) g_capturing->stdout_cp437_ += text;
}

void Harness::program_thread_main() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [this] { return program_turn_; });
    if (stopping_) {
      program_turn_ = false;
      turn_changed_.notify_all();
      return;
    }
  }
  argv_storage_.clear();
  argv_storage_.push_back(image_path_);
  for (const auto& arg : options_.args) argv_storage_.push_back(arg);
  std::vector<char*> argv;
  // The pointers refer to strings in argv_storage_, which is filled completely beforehand since a
  // later push_back could move them. The closing null is not counted in argc.
  for (auto& word : argv_storage_) argv.push_back(word.data());
  argv.push_back(nullptr);
  try {
    const int status = zoka_main(static_cast<int>(argv.size()) - 1, argv.data());
    pc::dos_run_exit_handlers();
    exit_status_ = status;
    // Set only after a normal return and the exit handlers. A program stopped by the harness skips
    // this and keeps exit status -1.
    exited_ = true;
  } catch (const ProgramStopped&) {
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The last handover: without it, a test blocked in give_control_to_program would wait forever
  // once the program has ended.
  program_turn_ = false;
  turn_changed_.notify_all();
}

// Runs in the program's thread before every poll of the host loop.
uint64_t Harness::pre_poll(uint64_t now_us) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) throw ProgramStopped{};
  // The condition is called in the program's thread with mutex_ held while the test is blocked. It
  // may read the screen or the lines, but calling run_ms or run_until from it would lock the same
  // mutex again.
  const bool met = condition_ && condition_();
  if (met || now_us >= stop_at_us_) {
    condition_met_ = met;
    park_program(lock);
    // The test may have typed or sent something: let this pump return at
    // once so that the program takes it in before time moves on.
    return now_us;
  }
  return stop_at_us_;
}

void Harness::park_program(std::unique_lock<std::mutex>& lock) {
  program_turn_ = false;
  turn_changed_.notify_all();
  // The wait releases mutex_ so that the test can continue, and the predicate keeps the program
  // parked through spurious wake-ups.
  turn_changed_.wait(lock, [this] { return program_turn_; });
  if (stopping_) throw ProgramStopped{};
}

void Harness::give_control_to_program() {
  std::unique_lock<std::mutex> lock(mutex_);
  // After the program has ended nobody would give the turn back, so run calls return at once and
  // simulated time stands still.
  if (exited_) return;
  program_turn_ = true;
  turn_changed_.notify_all();
  turn_changed_.wait(lock, [this] { return !program_turn_; });
}

void Harness::run_ms(uint64_t ms) {
  condition_ = nullptr;
  // At 2000000 us, run_ms(500) stops at 2500000 us. With 0 the stop time is already reached, so
  // the program parks at its next pump.
  stop_at_us_ = now_us() + ms * 1000;
  give_control_to_program();
}

bool Harness::run_until(const std::function<bool()>& condition, uint64_t timeout_ms) {
  if (condition()) return true;
  condition_ = condition;
  condition_met_ = false;
  stop_at_us_ = now_us() + timeout_ms * 1000;
  give_control_to_program();
  condition_ = nullptr;
  // Checked once more because the program can end without another pump. wait_for_exit relies on
  // this, as exited_ is set after the last one.
  return condition_met_ || condition();
}

bool Harness::wait_for_text(std::string_view utf8, uint64_t timeout_ms) {
  const std::string wanted(utf8);
  // Each row ends in a newline, so text that wraps from one row to the next is not found.
  return run_until([&] { return screen_text().find(wanted) != std::string::npos; }, timeout_ms);
}

bool Harness::wait_for_sent(std::string_view bytes, uint64_t timeout_ms) {
  const std::string wanted(bytes);
  return run_until([&] { return line().sent().find(wanted) != std::string::npos; }, timeout_ms);
}

bool Harness::wait_for_exit(uint64_t timeout_ms) {
  return run_until([this] { return exited_; }, timeout_ms);
}

uint64_t Harness::now_us() const {
  return clock_->now_us();
}

host::EventLoop& Harness::loop() {
  return *loop_;
}

void Harness::type(std::string_view host_bytes) {
  decoder_->feed(reinterpret_cast<const uint8_t*>(host_bytes.data()), host_bytes.size(), now_us());
  // Whatever waits for more (a lone ESC) is settled: the typing is over.
  const uint64_t deadline = decoder_->deadline_us();
  // Expiring with the decoder's own deadline settles the key without moving the simulated clock.
  if (deadline != host::KeyDecoder::kNoDeadline) decoder_->expire(deadline);
}

void Harness::press(uint8_t scan_code, uint8_t character, uint8_t shift_flags) {
  pc::keyboard_event(scan_code, character, shift_flags);
}

TestLine& Harness::line(int com) {
  const int port = com == 0 ? line_port_ : com;
  if (port < 1 || port > 4 || !lines_[port]) {
    std::fprintf(stderr, "harness: COM%d has no remote\n", port);
    std::abort();
  }
  return *lines_[port];
}

void Harness::remote_send(std::string_view bytes, int com) {
  line(com).inject(bytes);
}

const std::string& Harness::sent_bytes(int com) {
  return line(com).sent();
}

std::string Harness::take_sent(int com) {
  return line(com).take_sent();
}

void Harness::set_carrier(bool on, int com) {
  line(com).set_dcd(on);
}

int Harness::columns() const {
  return pc::video_state().columns;
}

int Harness::rows() const {
  return pc::video_state().rows;
}

uint8_t Harness::char_at(int col, int row) const {
  if (col < 0 || row < 0 || col >= columns() || row >= rows()) return 0;
  // Each cell takes two bytes, character then attribute. On 80 columns, column 10 of row 2 has its
  // character at (2 * 80 + 10) * 2 = 340 and its attribute at 341.
  return pc::video_memory()[(row * columns() + col) * 2];
}

std::string Harness::cells(int col, int row, int count) const {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(char_at(col + i, row));
  return out;
}

uint8_t Harness::attr_at(int col, int row) const {
  if (col < 0 || row < 0 || col >= columns() || row >= rows()) return 0;
  return pc::video_memory()[(row * columns() + col) * 2 + 1];
}

std::string Harness::row(int row) const {
  std::string out;
  for (int col = 0; col < columns(); ++col) out += cell_utf8(char_at(col, row));
  return out;
}

std::string Harness::screen_text() const {
  std::string out;
  for (int r = 0; r < rows(); ++r) out += row(r) + "\n";
  return out;
}

int Harness::cursor_col() const {
  return pc::video_state().cursor_col;
}

int Harness::cursor_row() const {
  return pc::video_state().cursor_row;
}

std::string Harness::dump() const {
  char header[96];
  std::snprintf(header, sizeof header, "screen %dx%d mode %d cursor %d,%d\n", columns(), rows(),
                pc::video_state().mode, cursor_col(), cursor_row());
  std::string out = header;
  out += screen_text();
  out += "attributes\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < rows(); ++r) {
    for (int col = 0; col < columns(); ++col) {
      const uint8_t a = attr_at(col, r);
      // Two digits per cell, high half first, so attribute 0x1F prints as "1F" and an 80-column
      // row gives 160 digits.
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

std::string Harness::stdout_text() const {
  return cp437_to_utf8(stdout_cp437_, false);
}

}  // namespace zoka_test
