#include "base/session.h"

char program_path[kPathSize];
char program_dir[kPathSize];
char companion_path[kPathSize];
char shell_path[kPathSize];
char dial_command_buffer[kDialCommandSize];
uint8_t* log_write_buffer = nullptr;

uint8_t aux_port = 0;
uint32_t aux_speed = 0;
uint8_t quit_requested = 0;
uint8_t carrier_seen = 0;
uint8_t command_line_mode = 0;
uint8_t print_screen_requested = 0;
