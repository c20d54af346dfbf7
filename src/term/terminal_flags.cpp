#include "screen/screen.h"
#include "term/terminal.h"

uint8_t cr_adds_lf = 0;
uint8_t destructive_motion = 1;
uint8_t& insert_mode = screen_state.insert_cursor;
uint8_t doorway_mode = 0;

void (*run_command_key)(KeyCode key) = nullptr;
void (*redraw_status_line)() = nullptr;
const uint8_t* carrier_flag = nullptr;
