// Line formats on a real serial device: raw mode, the speed (standard
// rates through termios, others through the kernel's arbitrary-rate call)
// and the character format.
#pragma once
#include <string>

#include "pc/line_backend.h"

namespace host {

// Raw mode for a serial line: no echo, no translation, no signals, the
// modem lines ignored for reading (the program watches them itself), no
// hang-up on close (a connection outlives the program, as on DOS).
// Returns "" or the reason.
std::string make_tty_raw(int fd);

// Applies speed and format. Returns "" or the reason.
std::string apply_tty_format(int fd, const pc::LineFormat& format);

// Sets an exact rate that termios has no constant for (Linux termios2).
bool set_tty_custom_speed(int fd, unsigned baud);

}  // namespace host
