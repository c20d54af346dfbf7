// Turns the bytes a host terminal sends for key presses into PC keys:
// UTF-8 characters, control codes, ESC-prefixed ALT keys and the CSI/SS3
// sequences of xterm, rxvt, tmux and the Linux console. A lone ESC is
// only known as ESC once nothing follows it for a short delay: the caller
// runs a timer to deadline_us() and then calls expire(). All buffers are
// bounded; sequences that do not fit or are not known are dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/terminal/pc_key.h"

namespace host {

// A mouse report (xterm X10 or SGR encoding), cells counted from 0. Kept
// for the mouse driver; dropped while nobody listens.
struct MouseReport {
  uint8_t button = 0;  // 0 left, 1 middle, 2 right, 3 release (X10), 64+ wheel
  uint8_t mods = 0;    // kModShift, kModAlt, kModCtrl
  bool motion = false;
  bool pressed = true;
  uint16_t col = 0;
  uint16_t row = 0;
};

class KeyDecoder {
 public:
  using KeySink = std::function<void(const PcKey&)>;
  using MouseSink = std::function<void(const MouseReport&)>;

  static constexpr uint64_t kNoDeadline = UINT64_MAX;
  // How long a lone ESC waits for the rest of a sequence.
  static constexpr uint64_t kEscDelay_us = 50'000;
  // How long a sequence already begun waits before it is dropped (slow
  // links split sequences; a person cannot type the rest that fast).
  static constexpr uint64_t kPartialSequence_us = 1'000'000;
  static constexpr size_t kMaxSequence = 32;

  explicit KeyDecoder(KeySink on_key);
  // The Linux console sends its keypad's / * - + as ESC O Q, R, S and l
  // (its F1-F4 are ESC [ [ A..D), where xterm sends F1-F4 as ESC O P..S.
  void set_linux_console(bool linux_console) { linux_console_ = linux_console; }
  static bool linux_console_from_environment();  // TERM=linux...
  void set_mouse_sink(MouseSink on_mouse) { on_mouse_ = std::move(on_mouse); }

  void feed(const uint8_t* bytes, size_t count, uint64_t now_us);
  // When what is waiting must be settled, or kNoDeadline.
  uint64_t deadline_us() const;
  // Settles what is waiting once its deadline has passed.
  void expire(uint64_t now_us);

 private:
  enum class State : uint8_t { kGround, kEsc, kCsi, kCsiSkip, kSs3, kLinuxF, kX10, kUtf8 };

  void step(uint8_t byte);
  void ground(uint8_t byte);
  void after_esc(uint8_t byte);
  void in_csi(uint8_t byte);
  void in_ss3(uint8_t byte);
  void in_utf8(uint8_t byte);
  void finish_csi(uint8_t final_byte);
  void finish_ss3(uint8_t final_byte);
  void finish_tilde(uint8_t final_byte, uint8_t mods);
  bool console_keypad(uint8_t final_byte, uint8_t mods, PcKey& key);
  void finish_x10();
  void finish_sgr_mouse(bool pressed);
  void settle();
  void abandon_and_restep(uint8_t byte);
  void start_utf8(uint8_t lead);
  void flush_utf8_as_latin1();
  void emit(PcKey key);
  void emit_character(char32_t code_point, uint8_t mods);
  uint8_t sequence_mods(int param_index) const;
  int parse_params();

  KeySink on_key_;
  MouseSink on_mouse_;
  State state_ = State::kGround;
  bool linux_console_ = false;
  bool alt_prefix_ = false;  // ESC before an ESC sequence: ALT + that key
  uint8_t seq_[kMaxSequence];
  size_t seq_len_ = 0;
  static constexpr int kMaxParams = 4;
  int params_[kMaxParams];
  int param_count_ = 0;
  char private_marker_ = 0;
  uint8_t utf8_[4];
  size_t utf8_len_ = 0;
  size_t utf8_need_ = 0;
  uint8_t utf8_mods_ = 0;
  uint64_t last_byte_us_ = 0;
};

}  // namespace host
