// PrtScr: the captured area of the screen to the printer, row by row, or
// to a picture printer as it is shown.
// The captured area, shared with the memo, opens the file.
#include "capture/screen_print.h"

#include <algorithm>
#include <string>

#include "base/session.h"
#include "base/timing.h"
#include "capture/capture_links.h"
#include "pc/cell_looks.h"
#include "pc/cp437.h"
#include "pc/dos_files_host.h"
#include "pc/printer.h"
#include "pc/video.h"
#include "screen/cells.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kFullBlock = 0xDB;

}  // namespace

ScreenArea captured_area() {
  const ScreenState& s = screen_state;
  if (capture_in_videotex())
    return {capture_links.videotex_left, s.vtx_top_row, capture_links.videotex_right,
            static_cast<uint8_t>(s.vtx_bottom_row < s.max_row ? s.vtx_bottom_row : s.max_row)};
  return {0, s.window_top, s.max_col, static_cast<uint8_t>(terminal_last_row())};
}

uint8_t captured_char(uint8_t ch, bool blank_full_block) {
  if (ch == 0) return ' ';
  if (ch < 32) return '*';
  if (blank_full_block && ch == kFullBlock) return ' ';
  return ch;
}

std::string captured_row_text(const ScreenArea& area, uint8_t row, bool blank_full_block) {
  std::string text;
  for (int col = area.left; col <= area.right; ++col)
    text += static_cast<char>(
        captured_char(read_char_at(static_cast<uint8_t>(col), row), blank_full_block));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// PrtScr: the captured area of the screen to the printer, row by row, or
// to a picture printer as it is shown.
namespace {

constexpr uint8_t kMessageAttr = 0xCE;
constexpr uint16_t kFailurePauseMs = 2000;
constexpr uint16_t kNoticePauseMs = 1500;
constexpr size_t kNoticeWidth = 80;

void show_message() {
  const ScreenState& s = screen_state;
  if (capture_in_videotex()) {
    const uint8_t col = static_cast<uint8_t>(s.window_left + 2);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 10), " Impression ", kMessageAttr);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 11), " de l'écran "_cp437, kMessageAttr);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 12), "  en cours  ", kMessageAttr);
  } else {
    put_text_at(s.window_left, s.max_row,
                "  Recopie de l'écran sur l'imprimante en cours... "_cp437, kMessageAttr);
  }
}

// Said in place of the message, so that a print that went nowhere is not
// taken for one that did.
void show_failure() {
  const ScreenState& s = screen_state;
  if (capture_in_videotex()) {
    const uint8_t col = static_cast<uint8_t>(s.window_left + 2);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 10), " Impression ", kMessageAttr);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 11), " impossible ", kMessageAttr);
    put_text_at(col, static_cast<uint8_t>(s.window_top + 12), "    !!!     ", kMessageAttr);
  } else {
    put_text_at(s.window_left, s.max_row,
                "  Impression de l'écran impossible : imprimante absente ou en erreur !!! "_cp437,
                kMessageAttr);
  }
  alarm_beep(2);
  delay_ms(kFailurePauseMs);
}

// Where the copy went, for a moment on the last row (outside Videotex,
// whose page has no row to spare); the long end of a path is kept.
void show_where(const std::string& output) {
  const ScreenState& s = screen_state;
  if (output.empty() || capture_in_videotex()) return;
  std::string text = pc::utf8_to_cp437("  Écran copié dans " + output + " ");
  const size_t width = std::min<size_t>(kNoticeWidth, s.max_col - s.window_left + 1);
  if (text.size() > width) text = "  ..." + text.substr(text.size() - (width - 4));
  text.resize(width, ' ');
  put_text_at(s.window_left, s.max_row, text.c_str(), kMessageAttr);
  delay_ms(kNoticePauseMs);
}

// The area as it was before the message went up.
pc::ScreenPicture picture_of(const ScreenArea& area, const uint8_t* saved, int width) {
  pc::ScreenPicture picture;
  picture.cols = static_cast<uint8_t>(area.right - area.left + 1);
  picture.rows = static_cast<uint8_t>(area.bottom - area.top + 1);
  const bool videotex = capture_in_videotex();
  for (int row = area.top; row <= area.bottom; ++row)
    for (int col = area.left; col <= area.right; ++col) {
      const uint8_t* cell = saved + 2 * (row * width + col);
      picture.cells.push_back(cell[0]);
      picture.cells.push_back(cell[1]);
      // The page's looks as its cells were before the message went up.
      if (videotex) picture.looks.push_back(pc::cell_looks()[row * width + col]);
    }
  if (videotex) picture.glyphs = pc::downloaded_glyphs();
  const pc::VideoState& v = pc::video_state();
  for (int i = 0; i < 16; ++i) picture.palette[i] = v.palette[i];
  picture.mono = v.mode == 7;
  return picture;
}

bool print_rows(pc::PrinterDevice& printer, const ScreenArea& area) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) {
      const uint8_t ch = read_char_at(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
      if (!printer.put(captured_char(ch, false))) return false;
    }
    if (!printer.put('\r') || !printer.put('\n')) return false;
  }
  return printer.put('\r') && printer.put('\n');
}

}  // namespace

void print_screen() {
  if (!session_state.print_screen_requested) return;
  save_screen();
  const ScreenArea area = captured_area();
  pc::PrinterDevice* printer = pc::printer();
  const bool picture = printer != nullptr && printer->takes_pictures();
  const pc::ScreenPicture shown =
      picture ? picture_of(area, screen_state.saved_screen, screen_state.max_col + 1)
              : pc::ScreenPicture{};
  show_message();
  bool printed = false;
  if (picture) {
    printed = printer->print_picture(shown);
  } else if (printer != nullptr && printer->start_job()) {
    printed = print_rows(*printer, area);
    printed = printer->end_job() && printed;
  }
  if (!printed)
    show_failure();
  else
    show_where(printer->last_output());
  restore_screen();
  session_state.print_screen_requested = 0;
}
