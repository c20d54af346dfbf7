// The program's version text, shown by the status line, the help and start
// screens and handed to the companion dialer module.
#pragma once

inline constexpr const char* kVersionText = "1.31";
