// ALT-X: leaving the program.
#pragma once
#include <cstdint>

#include "input/keyboard.h"

// Asks "Sortir du programme". On no the screen and the cursor come back as
// they were. On yes: the line port is closed (a call stays up), the log is
// written out and closed, the display goes back to the mode and row count
// found at start, the vectors are given back, the closing screen (or a
// one-line farewell) is shown, the end tune plays, and session_state.quit_requested is
// set.
void exit_dialog();

enum class ExitAnswer { kNone, kYes, kNo };

// O, o, Y, y and Enter answer yes; N and n answer no; other keys nothing.
ExitAnswer exit_answer_of_key(KeyCode key);
// A left click released at (col, row): the OUI and NON buttons.
ExitAnswer exit_answer_of_click(uint8_t col, uint8_t row);
