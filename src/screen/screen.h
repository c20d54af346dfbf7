// Text screen output: the screen record, text and boxes, the saved screen,
// row modes, the terminal drawing primitives and the bells.
#pragma once
#include <cstdint>

struct ScreenState {
  uint8_t cursor_col = 0;
  uint8_t cursor_row = 0;
  uint8_t text_attr = 0x07;
  uint8_t max_col = 79;
  uint8_t max_row = 24;
  uint8_t window_left = 0;
  uint8_t window_top = 0;
  uint8_t right_margin = 79;
  uint8_t bottom_row = 23;
  uint8_t scroll_left = 0;
  uint8_t scroll_top = 0;
  uint8_t wrap_mode = 1;
  uint8_t palette_changed = 0;
  uint8_t tab_stops[19] = {0,  8,  16, 24, 32, 40, 48, 56, 64, 72,
                           80, 88, 96, 104, 112, 120, 128, 136, 144};
  uint8_t big_font = 0;
  uint8_t* video_memory = nullptr;
  uint8_t colour_active = 1;
  uint8_t mono_display = 0;
  uint8_t start_video_mode = 3;
  uint8_t start_lines = 0;
  uint8_t detected_video = 0;
  uint8_t vtx_top_row = 0;
  uint8_t vtx_bottom_row = 24;
  bool screen_saved = false;
  uint8_t* saved_screen = nullptr;
  uint8_t saved_cursor_col = 0;
  uint8_t saved_cursor_row = 0;
};

extern ScreenState screen_state;

// Display and modes
void detect_video();
void set_video_mode(uint8_t mode);
void set_lines_25(bool check);
void set_lines_28(bool check);
void set_lines_33(bool check);
void set_lines_50(bool check);
void set_cursor_visible(bool visible);
void goto_xy(uint8_t col, uint8_t row);

// Text
int put_text_at(uint8_t col, uint8_t row, const char* text, uint8_t attr);
uint8_t read_char_at(uint8_t col, uint8_t row);
uint8_t read_attr_at(uint8_t col, uint8_t row);
void set_attr_at(uint8_t col, uint8_t row, uint8_t attr);
void clear_screen(uint8_t attr);
void fill_attr_rect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);

// Boxes and windows
void draw_box(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);
void paint_frame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t fill_char,
                 uint8_t attr, uint8_t flags);
void save_screen();
void restore_screen();
void restore_row(const uint8_t* image, uint8_t row);
void restore_column(const uint8_t* image, uint8_t col);

// Terminal primitives
void put_char(uint8_t ch);
void clear_terminal(uint8_t attr);
void erase_to_eol(uint8_t attr);
void erase_from_bol(uint8_t attr);
void erase_line(uint8_t attr);
void erase_to_eos(uint8_t attr);
void erase_from_bos(uint8_t attr);
void insert_lines(uint8_t n, uint8_t attr);
void delete_lines(uint8_t n, uint8_t attr);
void scroll_up_to_cursor(uint8_t n, uint8_t attr);
void scroll_down_from_cursor(uint8_t n, uint8_t attr);
void insert_blanks(uint8_t n, uint8_t ch);
void delete_chars(uint8_t n);
void back_tab(uint8_t n);
void scroll_window_up(uint8_t n, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void scroll_window_down(uint8_t n, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void videotex_palette_on();
void videotex_palette_off();

// Bells
void alarm_beep(int count);
void error_beep();
void flash_screen();
