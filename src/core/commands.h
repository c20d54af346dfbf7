// Command keys: every KeyCode of 256 or more typed in the terminal, and the
// two configuration entries that wrap the editors.
#pragma once
#include <cstdint>

#include "input/keyboard.h"

// KeyCode = 1000 + the BIOS scan code of the ALT key.
constexpr KeyCode kKeyAltQ = 1016;
constexpr KeyCode kKeyAltW = 1017;
constexpr KeyCode kKeyAltE = 1018;
constexpr KeyCode kKeyAltR = 1019;
constexpr KeyCode kKeyAltT = 1020;
constexpr KeyCode kKeyAltU = 1022;
constexpr KeyCode kKeyAltI = 1023;
constexpr KeyCode kKeyAltO = 1024;
constexpr KeyCode kKeyAltP = 1025;
constexpr KeyCode kKeyAltA = 1030;
constexpr KeyCode kKeyAltS = 1031;
constexpr KeyCode kKeyAltD = 1032;
constexpr KeyCode kKeyAltF = 1033;
constexpr KeyCode kKeyAltG = 1034;
constexpr KeyCode kKeyAltH = 1035;
constexpr KeyCode kKeyAltJ = 1036;
constexpr KeyCode kKeyAltK = 1037;
constexpr KeyCode kKeyAltL = 1038;
constexpr KeyCode kKeyAltZ = 1044;
constexpr KeyCode kKeyAltX = 1045;
constexpr KeyCode kKeyAltC = 1046;
constexpr KeyCode kKeyAltV = 1047;
constexpr KeyCode kKeyAltB = 1048;
constexpr KeyCode kKeyAltN = 1049;
constexpr KeyCode kKeyAltM = 1050;
constexpr KeyCode kKeyAlt0 = 1129;  // the tenth macro
constexpr int kMacroCount = 10;

// Runs the command of `key`, then redraws the status line unless the
// program is leaving. An unknown key only redraws. ALT-F in Videotex does
// nothing at all, not even the redraw.
void dispatch_command(KeyCode key);

// ALT-S: the configuration screen, then the new settings applied, saved
// into the executable and the row mode brought in line with them.
void configure_all();

// ALT-M: the macro editor, then the record saved.
void configure_macros();
