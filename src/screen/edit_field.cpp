// The line editor of dialogs: edits a text in place at a screen position,
// always inserting, and tells the caller how the field was left.
#include <cstring>

#include "pc/machine.h"
#include "screen/cells.h"
#include "screen/keyboard.h"
#include "screen/mouse_hooks.h"

namespace {

struct Field {
  uint8_t col;
  uint8_t row;
  char* text;
  uint8_t attr;
  uint8_t max_len;
  int len;
  int pos;
};

// Cell `offset` characters after the start of the field, following the
// text when it runs on into the next row.
void field_cell(const Field& f, int offset, uint8_t& col, uint8_t& row) {
  const int index = f.row * screen_width() + f.col + offset;
  col = static_cast<uint8_t>(index % screen_width());
  row = static_cast<uint8_t>(index / screen_width());
}

void show_text(const Field& f) {
  put_text_at(f.col, f.row, f.text, f.attr);
}

void blank_cell_after_text(const Field& f) {
  uint8_t col, row;
  field_cell(f, f.len, col, row);
  put_text_at(col, row, " ", f.attr);
}

void place_cursor(const Field& f) {
  uint8_t col, row;
  field_cell(f, f.pos, col, row);
  goto_xy(col, row);
}

void wait_button_release(uint8_t button) {
  while (mouse_pointer_button_down(button)) pc::wait_for_event(pc::kForever);
}

// One key, or 0 when none is there. A left click counts as ENTER and a
// right click as ESC, once the button is let go.
KeyCode poll_key() {
  KeyCode key = key_waiting() ? get_key() : 0;
  if (mouse_pointer_in_use()) {
    if (mouse_pointer_button_down(kMouseLeftButton)) {
      wait_button_release(kMouseLeftButton);
      key = kKeyEnter;
    }
    if (mouse_pointer_button_down(kMouseRightButton)) {
      wait_button_release(kMouseRightButton);
      key = kKeyEsc;
    }
  }
  return key;
}

void remove_char(Field& f, int index) {
  std::memmove(f.text + index, f.text + index + 1, f.len - index);  // with its NUL
  --f.len;
}

void backspace(Field& f) {
  if (f.pos == 0) return;
  remove_char(f, f.pos - 1);
  --f.pos;
  show_text(f);
  blank_cell_after_text(f);
}

void delete_key(Field& f) {
  if (f.len == 0) return;
  if (f.pos == f.len) {
    backspace(f);
    return;
  }
  remove_char(f, f.pos);
  show_text(f);
  blank_cell_after_text(f);
}

void insert_char(Field& f, KeyCode key) {
  if (f.len >= f.max_len) {
    error_beep();
    return;
  }
  std::memmove(f.text + f.pos + 1, f.text + f.pos, f.len - f.pos + 1);  // with its NUL
  f.text[f.pos] = static_cast<char>(key);
  ++f.pos;
  ++f.len;
  show_text(f);
}

}  // namespace

KeyCode edit_field(uint8_t col, uint8_t row, char* text, uint8_t attr, uint8_t max_len,
                   uint8_t mode) {
  Field f{col, row, text, text_attr_rule(attr), max_len, 0, 0};
  const uint8_t old_col = screen_state.cursor_col;
  const uint8_t old_row = screen_state.cursor_row;
  goto_xy(col, row);
  if (mode == kEditNew) {
    text[0] = '\0';  // the first key typed starts a new text
  } else {
    // A caller's text longer than the field is cut to fit rather than let
    // the next insertion run past the buffer.
    f.len = static_cast<int>(strnlen(text, max_len));
    text[f.len] = '\0';
    f.pos = mode == kEditAtEnd ? f.len : 0;
    show_text(f);
    place_cursor(f);
  }

  for (;;) {
    const KeyCode key = poll_key();
    if (key == 0) {
      pc::wait_for_event(pc::kForever);
      continue;
    }
    switch (key) {
      case kKeyEsc:
        text[0] = '\0';
        [[fallthrough]];
      case kKeyEnter:
        goto_xy(old_col, old_row);
        return key;
      case kKeyUp:
      case kKeyDown:
        if (mode == kEditNew) {
          goto_xy(old_col, old_row);
          return kKeyEnter;
        }
        return key;
      case kKeyHome:
        f.pos = 0;
        break;
      case kKeyEnd:
        f.pos = f.len;
        break;
      case kKeyLeft:
        if (f.pos > 0) --f.pos;
        break;
      case kKeyRight:
        if (f.pos < f.len) ++f.pos;
        break;
      case kKeyBackspace:
        backspace(f);
        break;
      case kKeyDel:
        delete_key(f);
        break;
      default:
        if (key >= kKeyScanBase || key <= 0) break;  // keys without a character
        insert_char(f, key);
        break;
    }
    place_cursor(f);
  }
}
