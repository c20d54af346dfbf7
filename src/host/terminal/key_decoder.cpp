#include "host/terminal/key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "host/terminal/key_tables.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kMaxParamValue = 0x10FFFF;

bool is_final(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool is_control(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

uint8_t mods_of_param(int value) {
  return value >= 2 ? static_cast<uint8_t>((value - 1) & 0x0F) : 0;
}

// Private-use code points are the functional keys of some protocols, not
// characters.
bool is_typable(int code_point) {
  return code_point >= 0 && code_point <= kMaxParamValue &&
         !(code_point >= 0xD800 && code_point <= 0xDFFF) &&
         !(code_point >= 0xE000 && code_point <= 0xF8FF);
}

}  // namespace

KeyDecoder::KeyDecoder(KeySink on_key) : on_key_(std::move(on_key)) {}

bool KeyDecoder::linux_console_from_environment() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

void KeyDecoder::feed(const uint8_t* bytes, size_t count, uint64_t now_us) {
  expire(now_us);
  for (size_t i = 0; i < count; ++i) {
    last_byte_us_ = now_us;
    step(bytes[i]);
  }
}

uint64_t KeyDecoder::deadline_us() const {
  switch (state_) {
    case State::kGround:
      return kNoDeadline;
    case State::kEsc:
      return last_byte_us_ + kEscDelay_us;
    case State::kCsi:
    case State::kSs3:
      return last_byte_us_ + (seq_len_ == 0 ? kEscDelay_us : kPartialSequence_us);
    default:
      return last_byte_us_ + kPartialSequence_us;
  }
}

void KeyDecoder::expire(uint64_t now_us) {
  if (state_ != State::kGround && now_us >= deadline_us()) settle();
}

void KeyDecoder::emit(PcKey key) {
  if (key.scan_code == 0 && key.character == 0) return;
  if (on_key_) on_key_(key);
}

void KeyDecoder::emit_character(char32_t code_point, uint8_t mods) {
  emit(character_key(code_point, mods));
}

void KeyDecoder::step(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      ground(byte);
      break;
    case State::kEsc:
      after_esc(byte);
      break;
    case State::kCsi:
      in_csi(byte);
      break;
    case State::kCsiSkip:
      if (is_final(byte))
        state_ = State::kGround;
      else if (is_control(byte))
        abandon_and_restep(byte);
      break;
    case State::kSs3:
      in_ss3(byte);
      break;
    case State::kLinuxF:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E')
        emit(function_key(byte - 'A' + 1, alt_prefix_ ? kModAlt : 0));
      else if (is_control(byte))
        step(byte);
      alt_prefix_ = false;
      break;
    case State::kX10:
      seq_[seq_len_++] = byte;
      if (seq_len_ == 3) finish_x10();
      break;
    case State::kUtf8:
      in_utf8(byte);
      break;
  }
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEsc;
    alt_prefix_ = false;
  } else if (byte < 0x80) {
    emit_character(byte, 0);
  } else {
    utf8_mods_ = 0;
    start_utf8(byte);
  }
}

void KeyDecoder::after_esc(uint8_t byte) {
  if (byte == kEsc) {
    // Three ESCs: the first one stood alone.
    if (alt_prefix_) emit_character(kEsc, 0);
    alt_prefix_ = true;
    return;
  }
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    seq_len_ = 0;
    return;
  }
  if (alt_prefix_) emit_character(kEsc, 0);
  alt_prefix_ = false;
  state_ = State::kGround;
  if (byte < 0x80) {
    emit_character(byte, kModAlt);
  } else {
    utf8_mods_ = kModAlt;
    start_utf8(byte);
  }
}

void KeyDecoder::in_csi(uint8_t byte) {
  if (seq_len_ == 0 && byte == '[') {
    state_ = State::kLinuxF;
  } else if (seq_len_ == 0 && byte == 'M') {
    state_ = State::kX10;
  } else if (byte == '$' && seq_len_ > 0) {
    finish_csi(byte);  // rxvt's Shift forms end in '$'
  } else if (byte >= 0x20 && byte <= 0x3F) {
    if (seq_len_ == kMaxSequence)
      state_ = State::kCsiSkip;
    else
      seq_[seq_len_++] = byte;
  } else if (is_final(byte)) {
    finish_csi(byte);
  } else {
    abandon_and_restep(byte);
  }
}

void KeyDecoder::in_ss3(uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    if (seq_len_ == kMaxSequence)
      state_ = State::kCsiSkip;
    else
      seq_[seq_len_++] = byte;
  } else if (is_final(byte)) {
    finish_ss3(byte);
  } else {
    abandon_and_restep(byte);
  }
}

void KeyDecoder::start_utf8(uint8_t lead) {
  size_t need = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    need = 1;
  else if (lead >= 0xE0 && lead <= 0xEF)
    need = 2;
  else if (lead >= 0xF0 && lead <= 0xF4)
    need = 3;
  utf8_[0] = lead;
  utf8_len_ = 1;
  utf8_need_ = need;
  if (need == 0) {
    flush_utf8_as_latin1();
    return;
  }
  state_ = State::kUtf8;
}

// Bytes that are not UTF-8 come from a terminal set to Latin-1: they are
// taken as such rather than lost.
void KeyDecoder::flush_utf8_as_latin1() {
  for (size_t i = 0; i < utf8_len_; ++i) emit_character(utf8_[i], i == 0 ? utf8_mods_ : 0);
  utf8_len_ = 0;
  state_ = State::kGround;
}

void KeyDecoder::in_utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    flush_utf8_as_latin1();
    step(byte);
    return;
  }
  utf8_[utf8_len_++] = byte;
  if (utf8_len_ < utf8_need_ + 1) return;
  char32_t cp = utf8_[0] & (0x3F >> utf8_need_);
  for (size_t i = 1; i < utf8_len_; ++i) cp = (cp << 6) | (utf8_[i] & 0x3F);
  const bool overlong = (utf8_need_ == 2 && cp < 0x800) || (utf8_need_ == 3 && cp < 0x10000);
  if (overlong || !is_typable(static_cast<int>(cp)) || cp > 0x10FFFF) {
    flush_utf8_as_latin1();
    return;
  }
  state_ = State::kGround;
  utf8_len_ = 0;
  emit_character(cp, utf8_mods_);
}

int KeyDecoder::parse_params() {
  param_count_ = 0;
  private_marker_ = 0;
  for (int& p : params_) p = 0;
  size_t i = 0;
  if (i < seq_len_ && seq_[i] >= '<' && seq_[i] <= '?')
    private_marker_ = static_cast<char>(seq_[i++]);
  bool in_sub_param = false;
  bool any = false;
  for (; i < seq_len_; ++i) {
    const uint8_t b = seq_[i];
    if (b >= '0' && b <= '9') {
      any = true;
      if (in_sub_param || param_count_ >= kMaxParams) continue;
      int& p = params_[param_count_];
      p = p * 10 + (b - '0');
      if (p > kMaxParamValue) p = kMaxParamValue;
    } else if (b == ';') {
      in_sub_param = false;
      if (param_count_ < kMaxParams) ++param_count_;
      any = true;
    } else if (b == ':') {
      in_sub_param = true;
    }
  }
  if (any && param_count_ < kMaxParams) ++param_count_;
  return param_count_;
}

uint8_t KeyDecoder::sequence_mods(int param_index) const {
  uint8_t mods = param_index < param_count_ ? mods_of_param(params_[param_index]) : 0;
  if (alt_prefix_) mods |= kModAlt;
  return mods;
}

void KeyDecoder::finish_csi(uint8_t final_byte) {
  state_ = State::kGround;
  parse_params();
  const uint8_t mods = sequence_mods(1);
  if (private_marker_ == '<' && (final_byte == 'M' || final_byte == 'm')) {
    finish_sgr_mouse(final_byte == 'M');
  } else if (private_marker_ == 0) {
    switch (final_byte) {
      case 'A':
        emit(named_key(NamedKey::kUp, mods));
        break;
      case 'B':
        emit(named_key(NamedKey::kDown, mods));
        break;
      case 'C':
        emit(named_key(NamedKey::kRight, mods));
        break;
      case 'D':
        emit(named_key(NamedKey::kLeft, mods));
        break;
      case 'E':
        emit(named_key(NamedKey::kCenter, mods));
        break;
      case 'H':
        emit(named_key(NamedKey::kHome, mods));
        break;
      case 'F':
        emit(named_key(NamedKey::kEnd, mods));
        break;
      case 'Z':
        emit(named_key(NamedKey::kBackTab, mods));
        break;
      case 'a':
        emit(named_key(NamedKey::kUp, mods | kModShift));
        break;
      case 'b':
        emit(named_key(NamedKey::kDown, mods | kModShift));
        break;
      case 'c':
        emit(named_key(NamedKey::kRight, mods | kModShift));
        break;
      case 'd':
        emit(named_key(NamedKey::kLeft, mods | kModShift));
        break;
      case 'P':
      case 'Q':
      case 'R':
      case 'S':
        emit(function_key(final_byte - 'P' + 1, mods));
        break;
      case '~':
      case '^':
      case '$':
      case '@':
        finish_tilde(final_byte, mods);
        break;
      case 'u':
        if (param_count_ >= 1 && params_[0] == kKittyPrintScreen)
          emit(print_screen_key());
        else if (param_count_ >= 1 && is_typable(params_[0]))
          emit_character(static_cast<char32_t>(params_[0]), mods);
        break;
      default:
        break;  // focus reports and the like
    }
  }
  alt_prefix_ = false;
}

// The numbered keys: vt220 and xterm use '~'; rxvt ends Ctrl forms in '^',
// Shift forms in '$' and Ctrl+Shift forms in '@'.
void KeyDecoder::finish_tilde(uint8_t final_byte, uint8_t mods) {
  const int n = params_[0];
  const bool has_sequence_mods = param_count_ >= 2 && params_[1] >= 2;
  if (final_byte == '^') mods |= kModCtrl;
  if (final_byte == '$') mods |= kModShift;
  if (final_byte == '@') mods |= kModCtrl | kModShift;
  // xterm's modifyOtherKeys: CSI 27 ; mods ; code point ~
  if (n == 27 && param_count_ >= 3) {
    if (is_typable(params_[2])) emit_character(static_cast<char32_t>(params_[2]), mods);
    return;
  }
  switch (n) {
    case 1:
    case 7:
      emit(named_key(NamedKey::kHome, mods));
      return;
    case 2:
      emit(named_key(NamedKey::kInsert, mods));
      return;
    case 3:
      emit(named_key(NamedKey::kDelete, mods));
      return;
    case 4:
    case 8:
      emit(named_key(NamedKey::kEnd, mods));
      return;
    case 5:
      emit(named_key(NamedKey::kPageUp, mods));
      return;
    case 6:
      emit(named_key(NamedKey::kPageDown, mods));
      return;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return emit(function_key(n - 10, mods));
  if (n >= 17 && n <= 21) return emit(function_key(n - 11, mods));
  // 23 and 24 are F11 and F12 in xterm but Shift-F1 and Shift-F2 on the
  // Linux console and in rxvt. The PC program has no use for a bare F11
  // or F12, so the bare codes are taken as Shift-F1 and Shift-F2.
  if (n == 24 && mods == kModShift) return emit(print_screen_key());  // no terminal sends PrtScr
  if (n == 23 || n == 24) {
    if (has_sequence_mods || final_byte != '~')
      emit(function_key(n - 12, mods));
    else
      emit(function_key(n - 22, mods | kModShift));
    return;
  }
  // Shift-F3..Shift-F10 of the Linux console and rxvt (F13..F20).
  static constexpr int kShiftF3ToF10[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (kShiftF3ToF10[i] == n) return emit(function_key(i + 3, mods | kModShift));
}

void KeyDecoder::finish_ss3(uint8_t final_byte) {
  state_ = State::kGround;
  parse_params();
  // ESC O 2 P and ESC O 1;2 P both occur.
  const uint8_t mods = sequence_mods(param_count_ >= 2 ? 1 : 0);
  PcKey key;
  if (linux_console_ && console_keypad(final_byte, mods, key)) {
    alt_prefix_ = false;
    emit(key);
    return;
  }
  switch (final_byte) {
    case 'A':
      key = named_key(NamedKey::kUp, mods);
      break;
    case 'B':
      key = named_key(NamedKey::kDown, mods);
      break;
    case 'C':
      key = named_key(NamedKey::kRight, mods);
      break;
    case 'D':
      key = named_key(NamedKey::kLeft, mods);
      break;
    case 'E':
      key = named_key(NamedKey::kCenter, mods);
      break;
    case 'H':
      key = named_key(NamedKey::kHome, mods);
      break;
    case 'F':
      key = named_key(NamedKey::kEnd, mods);
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = function_key(final_byte - 'P' + 1, mods);
      break;
    case 'a':
      key = named_key(NamedKey::kUp, mods | kModCtrl);
      break;  // rxvt
    case 'b':
      key = named_key(NamedKey::kDown, mods | kModCtrl);
      break;
    case 'c':
      key = named_key(NamedKey::kRight, mods | kModCtrl);
      break;
    case 'd':
      key = named_key(NamedKey::kLeft, mods | kModCtrl);
      break;
    default:
      keypad_key(final_byte, mods, key);
      break;
  }
  alt_prefix_ = false;
  emit(key);
}

// The top row of the console's keypad in application mode: NumLock, /, *
// and - as ESC O P..S, and its '+' as ESC O l.
bool KeyDecoder::console_keypad(uint8_t final_byte, uint8_t mods, PcKey& key) {
  uint8_t vt100_final;
  switch (final_byte) {
    case 'P':
      key = {};
      return true;  // NumLock: nothing for the program
    case 'Q':
      vt100_final = 'o';
      break;
    case 'R':
      vt100_final = 'j';
      break;
    case 'S':
      vt100_final = 'm';
      break;
    case 'l':
      vt100_final = 'k';
      break;
    default:
      return false;
  }
  return keypad_key(vt100_final, mods, key);
}

namespace {

// The button byte of both encodings: buttons in bits 0-1 and 6, Shift,
// Alt and Ctrl in bits 2-4, motion in bit 5.
MouseReport report_from_button_code(int code) {
  MouseReport report;
  report.button = static_cast<uint8_t>((code & 3) | (code & 64));
  report.mods = static_cast<uint8_t>(((code & 4) ? kModShift : 0) | ((code & 8) ? kModAlt : 0) |
                                     ((code & 16) ? kModCtrl : 0));
  report.motion = (code & 32) != 0;
  return report;
}

uint16_t cell_of(int one_based) {
  return static_cast<uint16_t>(one_based > 0xFFFF ? 0xFFFF : one_based - 1);
}

}  // namespace

void KeyDecoder::finish_x10() {
  state_ = State::kGround;
  alt_prefix_ = false;
  const int code = seq_[0] - 32;
  if (!on_mouse_ || code < 0 || seq_[1] < 33 || seq_[2] < 33) return;
  MouseReport report = report_from_button_code(code);
  report.pressed = (code & 3) != 3;
  report.col = cell_of(seq_[1] - 32);
  report.row = cell_of(seq_[2] - 32);
  on_mouse_(report);
}

void KeyDecoder::finish_sgr_mouse(bool pressed) {
  if (!on_mouse_ || param_count_ < 3 || params_[1] < 1 || params_[2] < 1) return;
  MouseReport report = report_from_button_code(params_[0]);
  report.pressed = pressed;
  report.col = cell_of(params_[1]);
  report.row = cell_of(params_[2]);
  on_mouse_(report);
}

// The deadline passed: a lone ESC is ESC, ESC [ and ESC O alone are ALT-[
// and ALT-O, an unfinished sequence is dropped.
void KeyDecoder::settle() {
  const State state = state_;
  state_ = State::kGround;
  const bool alt_prefix = alt_prefix_;
  alt_prefix_ = false;
  switch (state) {
    case State::kEsc:
      if (alt_prefix) emit_character(kEsc, 0);
      emit_character(kEsc, 0);
      break;
    case State::kCsi:
    case State::kSs3:
      if (seq_len_ != 0) break;
      if (alt_prefix) emit_character(kEsc, 0);
      emit_character(state == State::kCsi ? '[' : 'O', kModAlt);
      break;
    case State::kUtf8:
      flush_utf8_as_latin1();
      break;
    default:
      break;
  }
}

void KeyDecoder::abandon_and_restep(uint8_t byte) {
  state_ = State::kGround;
  alt_prefix_ = false;
  step(byte);
}

}  // namespace host
