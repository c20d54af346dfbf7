// The Videotex emulator's record and what its pieces share: the window
// geometry, the cursor in page coordinates, attributes and the inverse map.
#pragma once
#include <cstdint>

// The sequence being collected.
enum class VideotexPending : uint8_t {
  kNone = 0,
  kUs = 1,
  kG2 = 2,
  kEscape = 3,
  kRepeat = 4,
  kPro2 = 5,
  kSkip = 6,
  kPro1 = 7,
  kCsi = 8,
  // Character shapes downloaded after US 0x23, up to the next control code.
  kShapes = 9,
};

// Page rows 0..24 (row 0 the status row), columns 0..39.
constexpr int kVideotexRows = 25;
constexpr int kVideotexCols = 40;
constexpr int kVideotexLastRow = kVideotexRows - 1;
constexpr int kVideotexLastCol = kVideotexCols - 1;

// What a US addressing from outside row 0 keeps, for the LF that leaves
// row 0 (the position in page coordinates, so that it stays inside the
// page whatever the row mode does meanwhile).
struct VideotexSavedState {
  uint8_t col = 0;
  uint8_t row = 1;
  uint8_t double_height = 0;
  uint8_t double_width = 0;
  uint8_t attr = 0x07;
  uint8_t background = 0;
  uint8_t foreground = 7;
  uint8_t inverse = 0;
};

struct VideotexState {
  VideotexPending pending = VideotexPending::kNone;
  uint8_t byte_count = 0;
  int16_t first_byte = 0;
  int16_t second_byte = 0;
  uint8_t skip_count = 0;
  uint8_t last_char = ' ';
  uint8_t flash = 0;
  uint8_t double_height = 0;
  uint8_t double_width = 0;
  uint8_t mosaic = 0;
  uint8_t inverse = 0;
  int16_t row0_mode = 0;
  int16_t intensity = 0;  // 0 or 8
  uint8_t foreground = 7;
  uint8_t background = 0;
  VideotexSavedState saved;
  // The inverse flag in force when each cell of the page was written.
  uint8_t inverse_map[kVideotexRows + 1][kVideotexCols + 1] = {};
};

extern VideotexState videotex;

struct PagePosition {
  int col;
  int row;
};

// The cursor in page coordinates, brought inside the page first.
PagePosition videotex_cursor();
void videotex_move_to(int col, int row);

// Cell of the page (nullptr outside it or outside the screen).
uint8_t* videotex_cell(int col, int row);
void videotex_put_cell(int col, int row, uint8_t ch, uint8_t attr);
bool videotex_inverse_marked(int col, int row);

// Rows 1-24 scrolled by n lines; the rows that come in are blank in
// attribute 7, and the inverse map follows the cells.
void videotex_scroll_up(int n);
void videotex_scroll_down(int n);

// The current attribute from the colour numbers, inverse and intensity.
void videotex_recompute_attr();
// After BS and HT: the background of the cell under the cursor becomes
// the current one (cells written in inverse excepted).
void videotex_pick_background();
// Colour number of an attribute's PC background.
uint8_t videotex_background_of(uint8_t attr);
// Attribute 7 plus intensity, white on black, normal size, no mosaic, no
// inverse, out of row 0 (what RS and FF leave).
void videotex_reset_attributes();
// Intensity (F4) on or off, over the current attribute and the page.
void videotex_toggle_intensity();

// One character written at the cursor with the sizes, colours and
// advance rules.
void videotex_output(uint8_t ch);
// The block character shown for a byte in mosaic mode.
uint8_t videotex_mosaic_char(uint8_t byte);

// A received byte (bytes 0-4 already taken out).
void videotex_receive(uint8_t byte);
// A byte given to the pending sequence.
void videotex_sequence_byte(uint8_t byte);

// The key translation; true when it took the key (sent something, or F3
// and F4).
bool videotex_translate_key(int key);
