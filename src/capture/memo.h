// The memo file: dated copies of the screen and of marked blocks, appended
// to a text file in the current folder.
#pragma once
#include <string>

#include "pc/dos.h"

inline constexpr const char* kMemoFileName = "RIRIDEZE.ZAR";

// ALT-K: appends the captured area of the screen to the memo file.
void memo_screen();
// Appends the marked block, each line after the annotation when that is on.
void memo_block();

// "Lun 7 Septembre 1992  09:05" (code page 437).
std::string memo_date_text(const pc::DosDate& date, const pc::DosTime& time);
