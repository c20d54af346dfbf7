// Videotex character output: display substitutions, double sizes, the
// advance with wrap or scroll, and the mosaic blocks.
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "term/videotex_page.h"
#include "term/videotex_state.h"

namespace {

constexpr uint8_t kUpperHalf = 0xDF;
constexpr uint8_t kSquare = 0xFE;
constexpr uint8_t kLeftHalf = 0xDD;
constexpr uint8_t kRightHalf = 0xDE;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kFull = 0xDB;
constexpr uint8_t kVerticalBar = 0xB3;
constexpr uint8_t kHorizontalBar = 0xC4;

// The 2x3 mosaics approximated by the nearest CP437 block, by index.
constexpr uint8_t kMosaic[64] = {
    ' ',        kUpperHalf, kUpperHalf, kUpperHalf, kSquare,    kLeftHalf,  kUpperHalf, kUpperHalf,
    kRightHalf, kUpperHalf, kRightHalf, kUpperHalf, kUpperHalf, kUpperHalf, kUpperHalf, kUpperHalf,
    kLowerHalf, kLeftHalf,  kSquare,    kUpperHalf, kLeftHalf,  kLeftHalf,  kLeftHalf,  kFull,
    kLowerHalf, kFull,      kRightHalf, kFull,      kLowerHalf, kFull,      kFull,      kFull,
    kLowerHalf, kSquare,    kRightHalf, kUpperHalf, kLowerHalf, kLeftHalf,  kFull,      kFull,
    kRightHalf, kRightHalf, kRightHalf, kFull,      kLowerHalf, kFull,      kFull,      kFull,
    kLowerHalf, kLowerHalf, kLowerHalf, kLowerHalf, kLowerHalf, kFull,      kFull,      kFull,
    kFull,      kFull,      kFull,      kFull,      kFull,      kFull,      kFull,      kFull,
};

// Runs before the character is stored for repetition, so a repeated character passes through here
// twice. The codes returned match none of the tests, so the second pass leaves them alone.
uint8_t substitute(uint8_t ch) {
  if (ch == 0x60 || ch == 0x7E) return kHorizontalBar;
  if (ch >= 0x7B && ch <= 0x7D) return kVerticalBar;
  if (ch == 0x7F) return kFull;
  return ch;
}

// Row 0 never wraps or scrolls: the cursor stays in its last column. Elsewhere a double-height
// line moves down two rows, because its characters also fill the row above the cursor.
void advance(PagePosition p, int columns) {
  p.col += columns;
  if (p.row == 0) {
    if (p.col > kVideotexLastCol) p.col = kVideotexLastCol;
    videotex_move_to(p.col, p.row);
    return;
  }
  if (p.col > kVideotexLastCol) {
    p.col = 0;
    p.row += videotex.double_height ? 2 : 1;
    if (p.row > kVideotexLastRow) {
      if (videotex_page_mode) {
        // From row 24, a normal line gives 25 and lands on row 1; a double-height one gives 26 and
        // lands on row 2, leaving row 1 for its upper half.
        p.row -= kVideotexLastRow;
      } else {
        videotex_scroll_up(p.row - kVideotexLastRow);
        p.row = kVideotexLastRow;
      }
    }
  }
  videotex_move_to(p.col, p.row);
}

}  // namespace

uint8_t videotex_mosaic_char(uint8_t byte) {
  // The line normally carries 7-bit data: a byte with its eighth bit set
  // shows as the same byte without it.
  byte &= 0x7F;
  if (byte == 0x05 || byte == 0x06) return kMosaic[byte];
  if (byte < 0x20) return ' ';
  // Both ranges stay within the 64 entries: 0x35 gives index 21, 0x55 also 21, and 0x7F gives 63.
  return kMosaic[byte < 0x40 ? byte - 0x20 : byte - 0x40];
}

void videotex_output(uint8_t ch) {
  ch = substitute(ch);
  const PagePosition p = videotex_cursor();
  const uint8_t attr = screen_state.text_attr;
  const uint8_t row = screen_state.cursor_row;
  // Double height also writes the row above, so the range covers both. At screen row 0 the
  // subtraction would wrap to 255.
  MousePointerOff pointer_off(static_cast<uint8_t>(row > 0 ? row - 1 : 0), row);
  videotex_put_cell(p.col, p.row, ch, attr);
  videotex.last_char = ch;
  // On row 1 the upper half would overwrite the status row, so it is left out.
  const bool tall = videotex.double_height && p.row > 1;
  if (tall) videotex_put_cell(p.col, p.row - 1, ch == kVerticalBar ? kVerticalBar : ' ', attr);
  int columns = 1;
  // The last column has no room for a second cell, so the character takes one column there. From
  // column 37, cells 37 and 38 are written and the cursor goes to 39.
  if (videotex.double_width && p.col < kVideotexLastCol) {
    videotex_put_cell(p.col + 1, p.row, ' ', attr);
    if (tall) videotex_put_cell(p.col + 1, p.row - 1, ' ', attr);
    columns = 2;
  }
  advance(p, columns);
}
