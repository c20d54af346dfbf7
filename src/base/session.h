// Session variables of start-up and the main loop, read by every layer.
#pragma once
#include <cstdint>

// Path buffers hold host paths: a Linux executable may sit far deeper than
// the 67 characters a DOS path could reach, and a cut path would miss the
// program image and the companion module.
constexpr int kPathSize = 4096;
constexpr int kAnswerBackSize = 41;
constexpr int kDialCommandSize = 513;
constexpr int kLogWriteBufferSize = 10000;

extern char program_path[kPathSize];
extern char program_dir[kPathSize];
extern char companion_path[kPathSize];
extern char shell_path[kPathSize];
extern char dial_command_buffer[kDialCommandSize];
extern uint8_t* log_write_buffer;  // kLogWriteBufferSize bytes

extern uint8_t aux_port;  // 1..4, 0 when none
extern uint32_t aux_speed;
extern uint8_t quit_requested;
extern uint8_t carrier_seen;
extern uint8_t command_line_mode;
extern uint8_t print_screen_requested;
