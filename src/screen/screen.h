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
  uint8_t tab_stops[19] = {0,  8,  16, 24,  32,  40,  48,  56,  64, 72,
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
  // Size of the held image: the row mode may change before it is put back.
  uint16_t saved_screen_bytes = 0;
  // Set by the layers above, read here. While the status line is hidden
  // (core's status_hidden names this field) the terminal area reaches the
  // last row.
  uint8_t status_hidden = 0;
  // The insert cursor shape (the emulators' insert_mode names this field).
  uint8_t insert_cursor = 0;
  // The emulator's erase attribute while its emulation runs: rows uncovered
  // by a scroll take it when it is nonzero. Null: the attribute given.
  const uint8_t* fill_attr = nullptr;
  // From the settings record, copied when it is applied: the adapter the
  // row modes check, and the bell (1: the screen flashes).
  uint8_t video_card = 0;
  uint8_t bell_mode = 0;
  // The Videotex palette is put back when a pop-up window closes.
  uint8_t videotex_palette = 0;
};

extern ScreenState screen_state;

// Attributes of the program's own screens.
constexpr uint8_t kAttrHighlight = 0x70;
constexpr uint8_t kAttrDialog = 0x17;
constexpr uint8_t kAttrDialogBright = 0x1F;
constexpr uint8_t kAttrSaving = 0x4E;
constexpr uint8_t kAttrShadow = 0x08;
constexpr uint8_t kAttrPlain = 0x07;

// paint_frame flags: frame style in bits 0-2, shadow in bit 7 (always with
// bit 4 set by the program).
constexpr uint8_t kFrameStyleMask = 0x07;
constexpr uint8_t kFrameShadow = 0x80;
constexpr uint8_t kFrameBoxFlags = 0x93;
constexpr uint8_t kFramePlainFlags = 0x03;

// Display and modes
void detect_video();
void set_video_mode(uint8_t mode);
void set_lines_25(bool check);
void set_lines_28(bool check);
void set_lines_33(bool check);
void set_lines_50(bool check);
// Row counts as start_lines codes them: 0 25 rows, 1 43/50, 2 28, 3 33.
constexpr uint8_t kLines25 = 0;
constexpr uint8_t kLines50 = 1;
constexpr uint8_t kLines28 = 2;
constexpr uint8_t kLines33 = 3;
void set_lines_code(uint8_t code);  // without the adapter check
uint8_t lines_code_of_max_row(uint8_t max_row);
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
// A pop-up window: save_screen, then draw_box; close_window puts the screen
// back.
void open_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);
void close_window();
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
