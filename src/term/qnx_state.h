// The QNX emulator's record, shared by its parser and its resets.
#pragma once
#include <cstdint>

struct QnxState {
  // 0 ground; 1 after ESC; 2-3 the index of the next byte of a four-byte
  // sequence.
  uint8_t parser_state = 0;
  // ESC, the introducer ('!', '=', '@' or 'Y'), two parameter bytes.
  uint8_t sequence[4] = {};
  uint8_t saved_attr = 7;
  uint8_t reverse = 0;
};

extern QnxState qnx_state;
