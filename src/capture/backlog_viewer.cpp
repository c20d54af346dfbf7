// ALT-U: the back-log replayed line by line, with keys, mouse buttons and
// a block marked with the mouse sent from it.
#include "capture/backlog_viewer.h"

#include <cstring>

#include "base/session.h"
#include "base/timing.h"
#include "capture/backlog.h"
#include "capture/block_send.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "screen/cells.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kTextAttr = 3;
constexpr uint8_t kMarkerCol = 39;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;
constexpr uint64_t kRepeat_us = 54925;  // a held Haut or Bas steps once a tick
constexpr const char* kFirstMarker = "* Début du Tampon *"_cp437;
constexpr const char* kLastMarker = "* Fin  du  Tampon *";

enum class Action { kNone, kLeave, kSave, kHome, kEnd, kUp, kDown, kPgUp, kPgDn, kBlock };

class Viewer {
 public:
  Viewer(BacklogLine* lines, int count) : lines_(lines), count_(count) {}

  int first_text_row() const { return 1; }
  int last_text_row() const { return screen_state.max_row - 1; }
  int height() const { return last_text_row() - first_text_row() + 1; }
  int page() const { return screen_state.max_row + 1 - 3; }

  void show_end() {
    top_ = count_ - height();
    redraw();
  }
  void show_home() {
    top_ = 0;
    redraw();
  }

  // One line up; false (with the marker) when the first line is shown.
  bool up() {
    blank_marker();
    if (top_ <= 0) return marker(kFirstMarker);
    --top_;
    MousePointerOffRows off;
    scroll_window_down(1, 0, static_cast<uint8_t>(first_text_row()), screen_state.max_col,
                       static_cast<uint8_t>(last_text_row()));
    draw_line(first_text_row(), top_);
    return true;
  }

  bool down() {
    blank_marker();
    if (top_ + height() >= count_) return marker(kLastMarker);
    ++top_;
    MousePointerOffRows off;
    scroll_window_up(1, 0, static_cast<uint8_t>(first_text_row()), screen_state.max_col,
                     static_cast<uint8_t>(last_text_row()));
    draw_line(last_text_row(), top_ + height() - 1);
    return true;
  }

  bool marker(const char* text) {
    put_text_at(kMarkerCol, screen_state.max_row, text, kAttrHighlight);
    return false;
  }

 private:
  struct MousePointerOffRows {
    bool shown = mouse_shown;
    MousePointerOffRows() {
      if (shown) mouse_hide();
    }
    ~MousePointerOffRows() {
      if (shown) mouse_show();
    }
  };

  void blank_marker() {
    put_text_at(kMarkerCol, screen_state.max_row, "                   ", 0x1F);
  }

  // TAB runs to the next multiple of 8; other bytes show as their glyphs.
  void draw_line(int row, int index) {
    const int width = screen_state.max_col + 1;
    int col = 0;
    if (index >= 0 && index < count_) {
      for (const char* p = lines_[index].text; *p && col < width; ++p) {
        if (*p == '\t') {
          do set_cell(col++, row, ' ');
          while (col % 8 != 0 && col < width);
        } else {
          set_cell(col++, row, static_cast<uint8_t>(*p));
        }
      }
    }
    while (col < width) set_cell(col++, row, ' ');
  }

  void set_cell(int col, int row, uint8_t ch) {
    if (uint8_t* cell = cell_at(col, row)) {
      cell[0] = ch;
      cell[1] = kTextAttr;
    }
  }

  void redraw() {
    MousePointerOffRows off;
    for (int row = first_text_row(); row <= last_text_row(); ++row)
      draw_line(row, top_ + row - first_text_row());
  }

  BacklogLine* lines_;
  int count_;
  int top_ = 0;  // the line on the first text row (below 0: rows left blank)
};

void draw_bars() {
  const ScreenState& s = screen_state;
  const uint8_t bar = s.mono_display ? kAttrHighlight : kAttrDialogBright;
  const bool pointer = mouse_shown;
  if (pointer) mouse_hide();
  for (int col = 0; col <= s.max_col; ++col) {
    put_text_at(static_cast<uint8_t>(col), s.max_row, " ", bar);
    put_text_at(static_cast<uint8_t>(col), 0, " ", bar);
  }
  put_text_at(0, s.max_row, " ESC : Sortie  │"_cp437, bar);
  put_text_at(16, s.max_row, "PgUp,PgDn,", bar);
  put_text_at(26, s.max_row, "↑↓"_cp437, bar);
  put_text_at(29, s.max_row, ",Home,End│"_cp437, bar);
  put_text_at(58, s.max_row, "│S:Sauve en fichier"_cp437, bar);
  if (mouse_in_use) {
    static constexpr const char* kButtons[] = {" Début  "_cp437, "  Fin   ", "  PgUp  ", "  PgDn  ",
                                               "  Haut  ",       "  Bas   ", "  Exit  "};
    for (int i = 0; i < 7; ++i)
      put_text_at(static_cast<uint8_t>(5 + 10 * i), 0, kButtons[i], kAttrHighlight);
  } else {
    put_text_at(31, 0, "■ Zoka  Replay... ■"_cp437, bar);
  }
  if (pointer) mouse_show();
}

Action action_of_key(KeyCode key) {
  switch (key) {
    case kKeyEsc:
      return Action::kLeave;
    case 's':
    case 'S':
      return Action::kSave;
    case kKeyHome:
      return Action::kHome;
    case kKeyEnd:
      return Action::kEnd;
    case kKeyUp:
      return Action::kUp;
    case kKeyDown:
      return Action::kDown;
    case kKeyPgUp:
      return Action::kPgUp;
    case kKeyPgDn:
      return Action::kPgDn;
    default:
      return Action::kNone;
  }
}

// A button of the top bar released over it.
Action action_of_top_button(uint8_t col) {
  if (col >= 5 && col <= 12) return Action::kHome;
  if (col >= 15 && col <= 22) return Action::kEnd;
  if (col >= 25 && col <= 32) return Action::kPgUp;
  if (col >= 35 && col <= 42) return Action::kPgDn;
  if (col >= 65 && col <= 72) return Action::kLeave;
  return Action::kNone;
}

// Haut and Bas step at once and again while the button is held.
void repeat_while_held(Viewer& viewer, bool upwards) {
  for (;;) {
    if (upwards)
      viewer.up();
    else
      viewer.down();
    const uint64_t next = pc::now_us() + kRepeat_us;
    while (pc::now_us() < next && mouse_button_down(kLeft)) pc::wait_for_event(next);
    if (!mouse_button_down(kLeft)) return;
  }
}

Action action_of_mouse(Viewer& viewer) {
  if (!mouse_in_use) return Action::kNone;
  if (mouse_button_down(kRight)) {
    while (mouse_button_down(kRight)) pc::wait_for_event(pc::kForever);
    return Action::kLeave;
  }
  if (!mouse_button_down(kLeft)) return Action::kNone;
  if (mouse_row() != 0) return select_block() ? Action::kBlock : Action::kNone;
  const uint8_t col = mouse_col();
  if (col >= 45 && col <= 52) {
    repeat_while_held(viewer, true);
    return Action::kNone;
  }
  if (col >= 55 && col <= 62) {
    repeat_while_held(viewer, false);
    return Action::kNone;
  }
  while (mouse_button_down(kLeft)) pc::wait_for_event(pc::kForever);
  return mouse_row() == 0 ? action_of_top_button(mouse_col()) : Action::kNone;
}

// Runs the viewer's loop; true when a block was marked.
bool run_viewer(Viewer& viewer) {
  viewer.show_end();
  for (;;) {
    Action action = action_of_mouse(viewer);
    if (action == Action::kNone && key_waiting()) action = action_of_key(get_key());
    switch (action) {
      case Action::kNone:
        if (!key_waiting()) pc::wait_for_event(pc::kForever);
        break;
      case Action::kLeave:
        session_state.print_screen_requested = 0;
        return false;
      case Action::kSave:
        backlog_save();
        return false;
      case Action::kBlock:
        return true;
      case Action::kHome:
        viewer.show_home();
        viewer.marker(kFirstMarker);
        break;
      case Action::kEnd:
        viewer.show_end();
        viewer.marker(kLastMarker);
        break;
      case Action::kUp:
        viewer.up();
        break;
      case Action::kDown:
        viewer.down();
        break;
      case Action::kPgUp:
        for (int i = 0; i < viewer.page() && viewer.up(); ++i) {
        }
        break;
      case Action::kPgDn:
        for (int i = 0; i < viewer.page() && viewer.down(); ++i) {
        }
        break;
    }
  }
}

}  // namespace

void backlog_viewer() {
  save_screen();
  const uint8_t saved_text_attr = screen_state.text_attr;
  // The QNX erase attribute, when it fills scrolls, is left out while the
  // viewer scrolls its own lines.
  const uint8_t* saved_fill_attr = screen_state.fill_attr;
  screen_state.text_attr = kAttrPlain;
  screen_state.fill_attr = nullptr;
  clear_terminal(3);
  draw_bars();
  put_text_at(15, 15, " Ca vient,ça vient, je mouline... "_cp437, kAttrPlain);
  int count = 0;
  BacklogLine* lines = backlog_lines(count);
  bool block = false;
  if (lines == nullptr) {
    put_text_at(10, 10, "Manque de mémoire ! Appui touche..."_cp437, kAttrHighlight);
    get_key();
  } else {
    set_cursor_visible(false);
    Viewer viewer(lines, count);
    block = run_viewer(viewer);
    delete[] lines;
  }
  restore_screen();
  screen_state.text_attr = saved_text_attr;
  screen_state.fill_attr = saved_fill_attr;
  set_cursor_visible(true);
  if (block) block_menu();
}

void backlog_save() {
  draw_box(5, 10, 70, 13, kAttrDialog);
  put_text_at(10, 10, " Sauver ce Tampon dans le fichier: ", kAttrHighlight);
  char name[64] = {};
  if (edit_field(6, 12, name, kAttrDialog, 63, kEditNew) == kKeyEsc || name[0] == '\0') return;
  const int handle = pc::dos_open(name, pc::kDosReadWrite | pc::kDosAppend | pc::kDosCreate);
  if (handle == pc::kDosNoHandle) {
    alarm_beep(2);
    put_text_at(10, 11, "Impossible d'ouvrir ce fichier!", 0x9F);
    delay_ms(1500);
    return;
  }
  draw_box(10, 9, 30, 14, 0x2E);
  put_text_at(15, 11, "Ecriture...", 0x2F);
  if (backlog.buffer != nullptr && backlog.fill > 0) {
    const uint16_t slots = backlog.capacity + 1;
    const uint16_t first = backlog.oldest_pos;
    const uint16_t run =
        static_cast<uint16_t>(backlog.fill < slots - first ? backlog.fill : slots - first);
    pc::dos_write(handle, backlog.buffer + first, run);
    if (run < backlog.fill) pc::dos_write(handle, backlog.buffer, backlog.fill - run);
  }
  pc::dos_close(handle);
}
