#include "base/session.h"

char program_path[kPathSize];
char program_dir[kPathSize];
char companion_path[kPathSize];
char shell_path[kPathSize];
char dial_command_buffer[kDialCommandSize];
uint8_t* log_write_buffer = nullptr;

SessionState session_state;
