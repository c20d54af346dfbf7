// A real terminal emulator (libvterm) that the front-end tests feed with
// what the front-end wrote, to read back the cells a user would see.
#pragma once
#include <vterm.h>

#include <string>

#include "host/terminal/glyphs.h"

namespace zoka_test {

class VtermScreen {
 public:
  VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::on_prop;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

  VTermScreenCell cell(int col, int row) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  char32_t glyph(int col, int row) const {
    const char32_t g = cell(col, row).chars[0];
    return g == 0 ? U' ' : g;
  }
  std::string row_text(int row, int cols) const {
    std::string s;
    for (int col = 0; col < cols; ++col) host::append_utf8(s, glyph(col, row));
    return s;
  }
  // Index of an indexed colour, -1 for an RGB one.
  static int index_of(const VTermColor& c) {
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
  }
  static std::string rgb_of(const VTermColor& c) {
    if (!VTERM_COLOR_IS_RGB(&c)) return "indexed";
    return std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
           std::to_string(c.rgb.blue);
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_; }
  int cursor_shape() const { return cursor_shape_; }

 private:
  static int on_prop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  bool alternate_ = false;
  int cursor_shape_ = 0;
};

}  // namespace zoka_test
