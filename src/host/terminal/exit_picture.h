// The screen a program leaves behind: at exit, the rows of the last
// picture down to the last one with something on it (or down to the
// cursor's row, where the shell then goes on), printed into the
// host's normal screen with their colours, as a DOS program's screen
// stayed on the monitor.
#pragma once
#include <string>

#include "host/terminal/colours.h"
#include "host/terminal/frame.h"

namespace host {

// Rows are cut at `host_cols` and after their last visible cell, so that
// none wraps; each ends with the colours reset and CR LF.
std::string exit_picture(const Frame& frame, int host_cols, ColourDepth depth);

}  // namespace host
