// ANSI-BBS emulator: what the rest of the program calls besides ansi_step
// (terminal.h): the key translation, the handling of one received byte and
// the resets of the emulation-select and clear-screen commands.
#pragma once
#include <cstdint>

#include "screen/keyboard.h"

// Sends the escape sequence of a translated key; false when the key is not
// translated (it then goes to the command keys or to the line as typed).
bool ansi_translate_key(KeyCode key);

// One byte taken from the line (and already copied to the auxiliary
// port): logged, fed to the auto-start detectors, interpreted and drawn.
void ansi_receive(uint8_t byte);

// ALT-A: scroll region, parser, graphics set, insert mode, origin mode and
// application cursor keys back to their start.
void ansi_reset_on_select();

// ALT-C and ESC c, once the screen is cleared: scroll region, parser,
// graphics set, insert mode and origin mode reset; auto-wrap on.
void ansi_reset_on_clear();
