// The build date line (Ctrl+ALT-L).
#pragma once
#include <cstdint>
#include <string>

// The classic 24-character date text of `seconds` since 1970 in local
// time, without its line feed: "Fri Mar 15 10:00:00 2024".
std::string classic_date_text(uint32_t seconds);

// " Date de compilation : ..." of the record's build_time at (0, 0) in
// attribute 4Fh; it stays until something covers it.
void show_build_date();
