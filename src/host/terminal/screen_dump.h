// The emulated screen as text for tests and golden files: a header line
// (geometry, mode, cursor), the palette when it is not the default, the
// text plane in UTF-8 (trailing blanks cut) and the attribute plane (two
// hex digits a cell).
#pragma once
#include <string>

#include "host/terminal/frame.h"

namespace host {

std::string screen_row_text(const Frame& frame, int row);
// Every row, each ended by '\n'.
std::string screen_text(const Frame& frame);
std::string screen_dump(const Frame& frame);

}  // namespace host
