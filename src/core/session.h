// Session variables of start-up and the main loop, shared by the Parts.
#pragma once
#include <cstdint>

constexpr int kPathSize = 70;

extern char program_path[kPathSize];
extern char program_dir[kPathSize];
extern char companion_path[kPathSize];
extern char shell_path[kPathSize];
extern char dial_command_buffer[513];
extern uint8_t* log_write_buffer;  // 10000 bytes

extern uint8_t aux_port;  // 1..4, 0 when none
extern uint16_t aux_speed;
extern uint8_t quit_requested;
extern uint8_t carrier_seen;
extern uint8_t command_line_mode;
extern uint8_t print_screen_requested;
