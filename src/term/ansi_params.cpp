// Parameters of a control sequence: up to four, of one or two characters.
#include "term/ansi_state.h"

namespace {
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
    if (pos < final_index && is_digit(sequence[pos])) {
      value = value * 10 + (sequence[pos] - '0');
      ++pos;
    }
    params[count++] = static_cast<int16_t>(value);
    // A third digit, or anything but ';', ends the parameters.
    if (pos >= final_index || sequence[pos] != ';') break;
    ++pos;
    // A ';' before the final byte still announces a (missing) parameter.
    if (pos >= final_index && count < 4) ++count;
  }
  return count;
}
