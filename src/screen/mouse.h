// The mouse as the program uses it: the driver calls (int 33h) in text
// cells, the pointer, the marked block, and the button handling of the
// main loop (click, drag, command menu).
#pragma once
#include <cstdint>

extern uint8_t mouse_in_use;  // a mouse driver was found at start
extern uint8_t mouse_shown;   // the mouse cursor is on screen
extern uint8_t menu_attr_user;
extern uint8_t menu_attr_builtin;
extern uint8_t menu_attr_selected;
extern uint8_t menu_attr_box;
extern uint8_t menu_height;  // menu rows minus one
extern int16_t menu_last_col;
extern int16_t menu_last_row;

// The marked block: one NUL-terminated line of at most 80 characters per
// slot; an empty slot ends it.
constexpr int kBlockLines = 51;
constexpr int kBlockLineSize = 81;
extern char block_buffer[kBlockLines][kBlockLineSize];

// --- driver calls, in text cells
bool mouse_reset();  // true when a mouse is present; clears mouse_shown
void mouse_show();
void mouse_hide();
uint8_t mouse_col();
uint8_t mouse_row();
void mouse_move_to(uint8_t col, uint8_t row);
bool mouse_button_down(uint8_t button);  // 1 left, 2 right
bool mouse_any_button();                 // in use and left or right down
void mouse_wait_no_button();             // until both are up
void mouse_set_limits(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void mouse_set_text_cursor();
// The terminal area: window_left, window_top .. max_col, max_row + 1.
void mouse_limit_to_terminal();

// Sets mouse_in_use, the text pointer and its limits, shows it.
void mouse_init();

// Click, drag and the command menu; run by the main loop on a button.
void mouse_poll();
// Sends the word under the pointer (or ENTER), Minitel key names as keys.
void click_word();
// The Minitel key letter of a word clicked in Videotex, or 0.
char minitel_key_of_word(const char* word);
// Marks a block while the left button is held; true when one was copied.
bool select_block();
// Copies the rectangle into block_buffer; false (buffer empty) when it is
// both narrower than 3 columns and lower than 3 rows.
bool copy_block(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// The "Commandes Souris" menu.
void mouse_menu();
