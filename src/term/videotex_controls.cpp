// A received Videotex byte with no sequence pending: characters, the
// control codes, and the start of the multi-byte sequences.
#include "screen/mouse_hooks.h"
#include "screen/screen.h"
#include "term/videotex_page.h"
#include "term/videotex_state.h"

namespace {

constexpr uint8_t kBel = 0x07, kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B, kFf = 0x0C,
                  kCr = 0x0D, kSo = 0x0E, kSi = 0x0F, kDc1 = 0x11, kDc2 = 0x12, kDc3 = 0x13,
                  kDc4 = 0x14, kSyn = 0x16, kCan = 0x18, kSs2 = 0x19, kEsc = 0x1B, kRs = 0x1E,
                  kUs = 0x1F;

void start(VideotexPending pending, uint8_t skip = 0) {
  videotex.pending = pending;
  videotex.byte_count = 0;
  videotex.skip_count = skip;
}

void backspace() {
  PagePosition p = videotex_cursor();
  if (p.col > 0) {
    --p.col;
  } else if (p.row > 1) {
    p.col = kVideotexLastCol;
    --p.row;
  } else if (p.row == 1) {
    p.col = kVideotexLastCol;
    if (videotex_page_mode)
      p.row = kVideotexLastRow;
    else
      videotex_scroll_down(1);
  }
  videotex_move_to(p.col, p.row);
  videotex_pick_background();
}

void tab() {
  PagePosition p = videotex_cursor();
  ++p.col;
  if (p.row == 0) {
    if (p.col > kVideotexLastCol) p.col = kVideotexLastCol;
  } else if (p.col > kVideotexLastCol) {
    p.col = 0;
    if (++p.row > kVideotexLastRow) {
      if (videotex_page_mode)
        p.row = 1;
      else {
        videotex_scroll_up(1);
        p.row = kVideotexLastRow;
      }
    }
  }
  videotex_move_to(p.col, p.row);
  videotex_pick_background();
}

void restore_saved_state() {
  const VideotexSavedState& saved = videotex.saved;
  videotex.double_height = saved.double_height;
  videotex.double_width = saved.double_width;
  screen_state.text_attr = saved.attr;
  videotex.background = saved.background;
  videotex.foreground = saved.foreground;
  videotex.inverse = saved.inverse;
  videotex.flash = saved.attr >> 7;
  videotex.row0_mode = 0;
  videotex_move_to(saved.col, saved.row < 1 ? 1 : saved.row);
}

void line_feed() {
  if (videotex.row0_mode) {
    restore_saved_state();
    return;
  }
  PagePosition p = videotex_cursor();
  if (p.row == 0) {
    p.row = 1;
  } else if (++p.row > kVideotexLastRow) {
    if (videotex_page_mode) {
      p.col = 0;
      p.row = 1;
    } else {
      videotex_scroll_up(1);
      p.row = kVideotexLastRow;
    }
  }
  videotex_move_to(p.col, p.row);
}

void line_up() {
  PagePosition p = videotex_cursor();
  if (videotex.row0_mode || p.row == 0) return;
  if (p.row > 1)
    --p.row;
  else if (videotex_page_mode)
    p.row = kVideotexLastRow;
  else
    videotex_scroll_down(1);
  videotex_move_to(p.col, p.row);
}

void set_mosaic(uint8_t on) {
  videotex.mosaic = on;
  videotex.double_height = videotex.double_width = 0;
  videotex.inverse = 0;
  videotex.lining = 0;
  videotex_recompute_attr();
}

void cancel_to_end_of_row() {
  const PagePosition p = videotex_cursor();
  const uint8_t attr = screen_state.text_attr;
  MousePointerOff pointer_off;
  for (int col = p.col; col <= kVideotexLastCol; ++col) {
    videotex_put_cell(col, p.row, ' ', attr);
    if (videotex.double_height && p.row > 1) videotex_put_cell(col, p.row - 1, ' ', attr);
  }
}

void record_separator() {
  videotex_reset_attributes();
  videotex_move_to(0, 1);
}

}  // namespace

void videotex_start_line() {
  videotex_move_to(0, videotex_cursor().row);
  line_feed();
}

void videotex_receive(uint8_t byte) {
  if (videotex.pending != VideotexPending::kNone) {
    videotex_sequence_byte(byte);
    return;
  }
  if (byte >= 0x20 || byte == 0x05 || byte == 0x06) {
    videotex_output_received(byte);
    return;
  }
  switch (byte) {
    case kBel:
      alarm_beep(1);
      break;
    case kBs:
      backspace();
      break;
    case kHt:
      tab();
      break;
    case kLf:
      line_feed();
      break;
    case kVt:
      line_up();
      break;
    case kFf:
      videotex_clear_page();
      break;
    case kCr:
      videotex_move_to(0, videotex_cursor().row);
      break;
    case kSo:
      set_mosaic(1);
      break;
    case kSi:
      set_mosaic(0);
      break;
    case kDc1:
      set_cursor_visible(true);
      break;
    case kDc2:
      start(VideotexPending::kRepeat);
      break;
    case kDc3:
      start(VideotexPending::kSkip, 1);
      break;
    case kDc4:
      set_cursor_visible(false);
      break;
    case kSyn:
    case kSs2:
      start(VideotexPending::kG2);
      break;
    case kCan:
      cancel_to_end_of_row();
      break;
    case kEsc:
      start(VideotexPending::kEscape);
      break;
    case kRs:
      record_separator();
      break;
    case kUs:
      start(VideotexPending::kUs);
      break;
    default:
      break;  // the other control codes are ignored
  }
}
