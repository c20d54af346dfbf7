// The interrupt hooks of start-up: DOS critical error (24h), Ctrl-Break
// (1Bh), Print-Screen (05h) and the keyboard (09h).
#pragma once
#include <cstdint>

constexpr uint8_t kVectorPrintScreen = 0x05;
constexpr uint8_t kVectorKeyboard = 0x09;
constexpr uint8_t kVectorCtrlBreak = 0x1B;
constexpr uint8_t kVectorCriticalError = 0x24;

// Saves the four vectors found and installs the program's handlers.
void install_interrupt_hooks();

// Puts back the Print-Screen, Ctrl-Break and keyboard vectors found at
// start (the exit and the end of command-line send mode).
void restore_interrupt_hooks();

// Around the run of a child program: the system's Print-Screen service is
// put back while it runs, the program's hook installed again afterwards.
void suspend_print_screen_hook();
void resume_print_screen_hook();

// The handlers themselves, reachable for the DOS layer and for tests.
void critical_error_handler();
void ctrl_break_handler();
void print_screen_handler();
void keyboard_hook();
