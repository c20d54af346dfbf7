// The mouse: the driver calls, the main loop's turn (a short left click
// sends a word, a held left button marks a block, the right button opens
// the command menu), marking and copying a block, and the word clicked.
#include "screen/mouse.h"

#include <cstring>
#include <new>
#include <string>

#include "base/session.h"
#include "base/timing.h"
#include "pc/clipboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "screen/cells.h"
#include "screen/screen.h"
#include "screen/screen_links.h"

uint8_t mouse_in_use = 0;
uint8_t mouse_shown = 0;
uint8_t menu_attr_user = 0x17;
uint8_t menu_attr_builtin = 0x13;
uint8_t menu_attr_selected = 0x4F;
uint8_t menu_attr_box = 0x1F;
uint8_t menu_height = 5;
int16_t menu_last_col = 0;
int16_t menu_last_row = 0;
char block_buffer[kBlockLines][kBlockLineSize] = {};

namespace {

constexpr uint16_t kUnitsPerCell = 8;
// The pointer: a light green cross on the background of its cell.
constexpr uint16_t kPointerScreenMask = 0x7000;
constexpr uint16_t kPointerCursorMask = 0x0AC5;

}  // namespace

bool mouse_reset() {
  mouse_shown = 0;
  return pc::mouse_fn_reset();
}

void mouse_show() {
  if (mouse_shown) return;
  pc::mouse_fn_show();
  mouse_shown = 1;
}

void mouse_hide() {
  if (!mouse_shown) return;
  pc::mouse_fn_hide();
  mouse_shown = 0;
}

uint8_t mouse_col() {
  return static_cast<uint8_t>(pc::mouse_fn_status().x / kUnitsPerCell);
}

uint8_t mouse_row() {
  return static_cast<uint8_t>(pc::mouse_fn_status().y / kUnitsPerCell);
}

void mouse_move_to(uint8_t col, uint8_t row) {
  pc::mouse_fn_set_position(col * kUnitsPerCell, row * kUnitsPerCell);
}

bool mouse_button_down(uint8_t button) {
  const uint8_t index = button == 2 ? 1 : 0;
  const pc::MouseStatus s = pc::mouse_fn_press_info(index, nullptr);
  return (s.buttons & (button == 2 ? pc::kMouseButtonRight : pc::kMouseButtonLeft)) != 0;
}

// The state alone (function 3): asking for presses here would take a
// click's press before mouse_poll sees it.
bool mouse_any_button() {
  if (!mouse_in_use) return false;
  const pc::MouseStatus s = pc::mouse_fn_status();
  return (s.buttons & (pc::kMouseButtonLeft | pc::kMouseButtonRight)) != 0;
}

void mouse_wait_no_button() {
  while (mouse_button_down(1) || mouse_button_down(2)) pc::wait_for_event(pc::kForever);
}

void mouse_set_limits(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  pc::mouse_fn_horizontal_limits(left * kUnitsPerCell, right * kUnitsPerCell);
  pc::mouse_fn_vertical_limits(top * kUnitsPerCell, bottom * kUnitsPerCell);
}

void mouse_set_text_cursor() {
  pc::mouse_fn_text_cursor(kPointerScreenMask, kPointerCursorMask);
}

void mouse_limit_to_terminal() {
  mouse_set_limits(screen_state.window_left, screen_state.window_top, screen_state.max_col,
                   static_cast<uint8_t>(screen_state.max_row + 1));
}

void mouse_init() {
  mouse_in_use = 1;
  mouse_set_text_cursor();
  mouse_limit_to_terminal();
  mouse_show();
}

// The main loop's mouse turn: a short left click sends a word, a held left
// button marks a block, the right button opens the command menu.
namespace {

// Held longer than this many ticks (about 0.55 s), the press is a drag.
constexpr uint32_t kClickTicks = 10;
constexpr uint64_t kTick_us = 54925;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;

}  // namespace

void mouse_poll() {
  if (mouse_button_down(kLeft)) {
    const uint32_t start = tick_count();
    while (mouse_button_down(kLeft)) {
      if (tick_count() - start > kClickTicks) {
        if (select_block() && screen_links.block_selected) screen_links.block_selected();
        return;
      }
      // Wakes on the release, or at the next tick to count the hold.
      pc::wait_for_event(pc::now_us() + kTick_us);
    }
    mouse_hide();
    click_word();
    mouse_show();
  }
  if (mouse_button_down(kRight)) {
    mouse_hide();
    mouse_menu();
    mouse_limit_to_terminal();
    mouse_move_to(screen_state.max_col, screen_state.max_row);
    mouse_show();
  }
}

// Marking a block with the left button held, and copying it out of the
// screen into block_buffer.
namespace {

constexpr uint8_t kMarkAttr = 0x30;  // black on cyan

}  // namespace

bool select_block() {
  mouse_hide();
  const size_t bytes = static_cast<size_t>(screen_cells()) * 2;
  uint8_t* copy = new (std::nothrow) uint8_t[bytes];
  if (copy == nullptr) return false;
  std::memcpy(copy, cell_at(0, 0), bytes);

  const uint8_t col0 = mouse_col();
  const uint8_t row0 = mouse_row();
  // The block grows only to the right and downwards.
  mouse_set_limits(col0, row0, screen_state.max_col, screen_state.max_row);
  set_attr_at(col0, row0, kMarkAttr);
  uint8_t col = col0, row = row0;
  while (mouse_button_down(kLeft)) {
    const uint8_t now_col = mouse_col();
    const uint8_t now_row = mouse_row();
    if (now_col != col || now_row != row) {
      if (now_col > col || now_row > row) fill_attr_rect(col0, row0, now_col, now_row, kMarkAttr);
      for (int r = row; r > now_row; --r) restore_row(copy, static_cast<uint8_t>(r));
      for (int c = col; c > now_col; --c) restore_column(copy, static_cast<uint8_t>(c));
      col = now_col;
      row = now_row;
      continue;  // look again before sleeping: more may have come
    }
    pc::wait_for_event(pc::kForever);
  }
  col = mouse_col();
  row = mouse_row();
  std::memcpy(cell_at(0, 0), copy, bytes);
  delete[] copy;
  mouse_limit_to_terminal();
  mouse_show();
  if (col == col0 && row == row0) return false;
  return copy_block(col0, row0, col, row);
}

bool copy_block(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  std::memset(block_buffer, 0, sizeof block_buffer);
  if (right < left || bottom < top) return false;
  if (right - left < 2 && bottom - top < 2) return false;
  const bool was_shown = mouse_shown;
  mouse_hide();
  int line = 0;
  for (int row = top; row <= bottom && line < kBlockLines - 1; ++row, ++line) {
    char* text = block_buffer[line];
    int length = 0;
    for (int col = left; col <= right && length < kBlockLineSize - 1; ++col) {
      const uint8_t ch = read_char_at(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
      text[length++] = static_cast<char>(ch == 0 ? ' ' : ch);
    }
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length == 0) text[length++] = ' ';  // an empty line would end the block
    text[length] = '\0';
  }
  if (was_shown) mouse_show();
  // The host terminal's clipboard gets the block too.
  std::string text;
  for (int i = 0; i < line; ++i) text += std::string(block_buffer[i]) + (i + 1 < line ? "\n" : "");
  pc::offer_to_clipboard(text);
  return true;
}

// A click on a word: the word goes to the server with ENTER; in Videotex
// the names of the Minitel keys printed on a page are sent as those keys.
namespace {

constexpr int kWordSize = 80;
constexpr uint8_t kMinitelSeparator = 0x13;

bool is_word_char(uint8_t ch) {
  return ch == '*' || ch == '.' || ch == '?' || ch == '_' || (ch >= '0' && ch <= '9') ||
         (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 128 && ch <= 168);
}

bool videotex() {
  return session_state.emulation == Emulation::kVideotex;
}

void send_text(const char* text) {
  if (screen_links.send_text) screen_links.send_text(text);
}

void send_byte(uint8_t byte) {
  if (screen_links.send_byte) screen_links.send_byte(byte);
}

void send_enter() {
  if (videotex())
    send_text("^SA");
  else
    send_byte('\r');
}

uint8_t ascii_upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// Equal up to the end of the shorter text, ASCII case ignored.
bool starts_alike(const char* word, const char* key_name) {
  for (; *word && *key_name; ++word, ++key_name)
    if (ascii_upper(static_cast<uint8_t>(*word)) != static_cast<uint8_t>(*key_name)) return false;
  return true;
}

struct MinitelKey {
  const char* name;
  char letter;
};
// Suite comes before Sommaire: a lone S is Suite.
constexpr MinitelKey kMinitelKeys[] = {
    {"ENVOI", 'A'},  {"RETOUR", 'B'}, {"SUITE", 'H'}, {"SOMM", 'F'},
    {"CORREC", 'G'}, {"ANNU", 'E'},   {"GUIDE", 'D'}, {"REPET", 'C'},
    {"FIN", 'I'},    {"CONNEX", 'I'}, {"CNX", 'I'},
};

}  // namespace

char minitel_key_of_word(const char* word) {
  if (word == nullptr || *word == '\0') return 0;
  for (const MinitelKey& key : kMinitelKeys)
    if (starts_alike(word, key.name)) return key.letter;
  return 0;
}

void click_word() {
  const uint8_t col = mouse_col();
  const uint8_t row = mouse_row();
  if (!is_word_char(read_char_at(col, row))) return send_enter();
  int start = col;
  while (start > 0 && is_word_char(read_char_at(static_cast<uint8_t>(start - 1), row))) --start;
  char word[kWordSize + 1] = {};
  int length = 0;
  for (int c = start; c <= screen_state.max_col; ++c) {
    const uint8_t ch = read_char_at(static_cast<uint8_t>(c), row);
    if (!is_word_char(ch)) break;
    if (length == kWordSize) return send_enter();
    word[length++] = static_cast<char>(ch);
  }
  if (length == kWordSize) return send_enter();  // no end in sight
  if (!videotex()) {
    send_text(word);
    send_byte('\r');
    return;
  }
  if (const char key = minitel_key_of_word(word)) {
    send_byte(kMinitelSeparator);
    send_byte(static_cast<uint8_t>(key));
    return;
  }
  send_text(word);
  send_text("^SA");
}
