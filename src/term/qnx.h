// QNX console emulator: what the command keys call besides qnx_step.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"

// The QNX erase attribute: rows uncovered by a scroll take it while the
// emulation runs and it is nonzero.
extern uint8_t qnx_attr;

// ALT-Q: the colour attributes start from terminal_attr, the parser from
// its ground state, reverse off, auto-wrap on.
void qnx_reset_on_select();

// ALT-C, once the terminal area is cleared: the parser back to its ground
// state.
void qnx_reset_on_clear();

// Sends the QNX byte of a function, cursor or keypad key; false when the
// key has none.
bool qnx_translate_key(KeyCode key);

// One byte taken from the line, after the log and the detectors.
void qnx_receive(uint8_t byte);
