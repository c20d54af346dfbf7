// Parameters of a control sequence: up to four. A parameter is read to its
// last digit: BBS software sizes the screen with ESC [ 255 B ESC [ 255 C and
// a position report, and a count cut to two digits gave it 26 columns.
#include "term/ansi_state.h"

namespace {
constexpr int kLargestValue = 9999;  // past any count or position

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}
}  // namespace

int ansi_parse_params(const uint8_t* sequence, int final_index, int16_t params[4]) {
  for (int i = 0; i < 4; ++i) params[i] = 0;
  int pos = 2;  // after ESC [
  int count = 0;
  while (count < 4 && pos < final_index) {
    const uint8_t first = sequence[pos];
    if (first == ';') {
      // An empty parameter is a missing one: 0.
      ++count;
      ++pos;
      continue;
    }
    int value = first - '0';
    ++pos;
    while (pos < final_index && is_digit(sequence[pos])) {
      value = value * 10 + (sequence[pos] - '0');
      // Clamped both ways: a first byte below '0' starts the value negative.
      if (value > kLargestValue) value = kLargestValue;
      if (value < -kLargestValue) value = -kLargestValue;
      ++pos;
    }
    params[count++] = static_cast<int16_t>(value);
    // Anything but ';' after the digits ends the parameters.
    if (pos >= final_index || sequence[pos] != ';') break;
    ++pos;
    // A ';' before the final byte still announces a (missing) parameter.
    if (pos >= final_index && count < 4) ++count;
  }
  return count;
}

// Reads the byte as ansi_parse_params would read it at the end: a run of
// digits is one parameter, a ';' where a parameter may start is an empty
// one, and a ';' right after digits announces the next.
void ansi_store_parameter_byte(uint8_t byte) {
  AnsiState& a = ansi_state;
  a.sequence[a.parser_state++] = byte;
  if (is_digit(byte)) {
    const int digit = byte - '0';
    if (a.param_phase == kParamDigits) {
      int16_t& value = a.params[a.param_count - 1];
      const int next = value * 10 + digit;
      value = static_cast<int16_t>(next > kLargestValue ? kLargestValue : next);
    } else if (a.param_phase != kParamIgnored) {
      if (a.param_count < 4) {
        a.params[a.param_count++] = static_cast<int16_t>(digit);
        a.param_phase = kParamDigits;
      } else {
        a.param_phase = kParamIgnored;
      }
    }
  } else if (byte == ';') {
    if (a.param_phase == kParamDigits || a.param_phase == kParamIgnored) {
      a.param_phase = kParamAfterDigits;
    } else {
      if (a.param_count < 4) ++a.param_count;
      a.param_phase = kParamStart;
    }
  } else {
    a.param_other = 1;
  }
}

int ansi_sequence_params(int final_index) {
  AnsiState& a = ansi_state;
  if (a.param_other) return ansi_parse_params(a.sequence, final_index, a.params);
  if (a.param_phase == kParamAfterDigits && a.param_count < 4) return a.param_count + 1;
  return a.param_count;
}
