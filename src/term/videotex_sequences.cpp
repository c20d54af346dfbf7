// The multi-byte Videotex sequences: escapes (colours, sizes, the
// protocol sequences PRO1, PRO2 and PRO3, CSI), US addressing, the G2 set
// and REP.
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "serial/serial_links.h"
#include "term/terminal.h"
#include "term/videotex_page.h"
#include "term/videotex_state.h"

namespace {

// The command keys that switch the emulation: ALT-V, ALT-A.
constexpr KeyCode kSelectVideotex = 1047;
constexpr KeyCode kSelectAnsi = 1030;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kCp437Grave[5] = {0x85, 0x8A, 0x8D, 0x95, 0x97};       // à è ì ò ù
constexpr uint8_t kCp437Acute[5] = {0xA0, 0x82, 0xA1, 0xA2, 0xA3};       // á é í ó ú
constexpr uint8_t kCp437Circumflex[5] = {0x83, 0x88, 0x8C, 0x93, 0x96};  // â ê î ô û
constexpr uint8_t kCp437Diaeresis[5] = {0x84, 0x89, 0x8B, 0x94, 0x81};   // ä ë ï ö ü
constexpr uint8_t kIdentification[] = {0x01, 'B', 'r', '0', 0x04};

void end_sequence() {
  videotex.pending = VideotexPending::kNone;
  videotex.byte_count = 0;
}

void skip(uint8_t count) {
  videotex.pending = VideotexPending::kSkip;
  videotex.byte_count = 0;
  videotex.skip_count = count;
}

void expect_more(VideotexPending pending) {
  videotex.pending = pending;
  videotex.byte_count = 0;
}

void double_height(bool on) {
  // Row 0 is one row high.
  videotex.double_height = on && videotex_cursor().row != 0;
}

void escape(uint8_t byte) {
  end_sequence();
  if (byte >= 0x40 && byte <= 0x47) {
    videotex.foreground = byte - 0x40;
    videotex_recompute_attr();
    return;
  }
  if (byte >= 0x50 && byte <= 0x57) {
    videotex.background = byte - 0x50;
    videotex_recompute_attr();
    return;
  }
  switch (byte) {
    case 'H':
      videotex.flash = 1;
      screen_state.text_attr |= kBlink;
      break;
    case 'I':
      videotex.flash = 0;
      screen_state.text_attr &= static_cast<uint8_t>(~kBlink);
      break;
    case 'L':
      videotex.double_height = videotex.double_width = 0;
      break;
    case 'M':
      double_height(true);
      videotex.double_width = 0;
      break;
    case 'N':
      videotex.double_width = 1;
      videotex.double_height = 0;
      break;
    case 'O':
      videotex.double_width = 1;
      double_height(true);
      break;
    case 'Y':
      videotex.lining = 0;
      break;
    case 'Z':
      // Separated mosaics; underlined text.
      videotex.lining = 1;
      break;
    case '\\':
      videotex.inverse = 0;
      videotex_recompute_attr();
      break;
    case ']':
      videotex.inverse = 1;
      videotex_recompute_attr();
      break;
    case ' ':
    case '#':
    case '8':
      skip(2);
      break;
    case '"':
    case '5':
    case '6':
      skip(1);
      break;
    case '/':
      // The Minitel's own reset: the page cleared, page mode.
      run_command_key(kSelectVideotex);
      videotex_page_mode = 1;
      redraw_status_line();
      skip(1);
      break;
    case ';':
      skip(3);
      break;
    case '9':
      expect_more(VideotexPending::kPro1);
      break;
    case ':':
      expect_more(VideotexPending::kPro2);
      break;
    case '[':
      expect_more(VideotexPending::kCsi);
      videotex.csi_count = 0;
      videotex.csi_private = 0;
      for (uint16_t& param : videotex.csi_params) param = 0;
      break;
    case '(':
    case ')':
      expect_more(VideotexPending::kDesignation);
      videotex.first_byte = byte == '(' ? 0 : 1;
      videotex.second_byte = 0;
      break;
    default:
      break;  // not a Videotex escape: ignored
  }
}

void pro1(uint8_t byte) {
  end_sequence();
  if (byte == 'l') {
    // Only a V23 line has a channel to reverse: on a telnet or ws:// line
    // the modem commands of the reversal would reach the server as data.
    if (!line_settings.v23_active) return;
    // The byte read once the channel is reversed is ordinary text.
    const uint8_t next = server_inversion_request();
    if (next != 0) port_unget(line_settings.port, next);
  } else if (byte == 'z' || byte == '{') {
    for (uint8_t b : kIdentification) port_put(line_settings.port, b);
  }
}

void pro2(uint8_t byte) {
  if (videotex.byte_count++ == 0) {
    videotex.first_byte = byte;
    return;
  }
  end_sequence();
  const int first = videotex.first_byte;
  if (byte == 'C' && (first == 'j' || first == 'i')) {
    videotex_page_mode = first == 'j';
    redraw_status_line();
  } else if ((first == '1' || first == '2') && byte != '~') {
    run_command_key(kSelectAnsi);
  }
}

// ESC ( or ESC ), an optional space (a downloaded set), the final byte:
// G0 takes the downloaded text set for SP 'B', G1 the downloaded mosaic
// set for SP 'C'; any other final puts back the built-in set. A control
// code ends the designation and acts as received.
void designation(uint8_t byte) {
  if (byte < 0x20 || byte > 0x7E) {
    end_sequence();
    videotex_receive(byte);
    return;
  }
  if (byte == ' ') {
    videotex.second_byte = 1;
    return;
  }
  if (byte < 0x30) return;  // other intermediates
  end_sequence();
  const bool downloaded = videotex.second_byte != 0;
  if (videotex.first_byte == 0)
    videotex.g0_downloaded = downloaded && byte == 'B';
  else
    videotex.g1_downloaded = downloaded && byte == 'C';
}

void save_state() {
  const PagePosition p = videotex_cursor();
  VideotexSavedState& saved = videotex.saved;
  saved.col = static_cast<uint8_t>(p.col);
  saved.row = static_cast<uint8_t>(p.row);
  saved.double_height = videotex.double_height;
  saved.double_width = videotex.double_width;
  saved.attr = screen_state.text_attr;
  saved.background = videotex.background;
  saved.foreground = videotex.foreground;
  saved.inverse = videotex.inverse;
}

void address(int col, int row) {
  // An address outside the page would take the cursor out of the window.
  if (row < 0 || row > kVideotexLastRow || col < 0 || col > kVideotexLastCol) return;
  if (!videotex.row0_mode && videotex_cursor().row != 0) save_state();
  videotex_move_to(col, row);
  videotex.row0_mode = row == 0;
  videotex.foreground = 7;
  const uint8_t* cell = videotex_cell(col, row);
  if (col == 0 || !cell || videotex_inverse_marked(col, row)) {
    screen_state.text_attr = static_cast<uint8_t>(7 | videotex.intensity);
    videotex.background = 0;
  } else {
    videotex.background = videotex_cell_background(col, row);
    screen_state.text_attr = static_cast<uint8_t>((cell[1] & 0xF0) | 7 | videotex.intensity);
  }
  videotex.flash = screen_state.text_attr >> 7;
  videotex.mosaic = videotex.inverse = 0;
  videotex.lining = 0;
  videotex.double_height = videotex.double_width = 0;
}

constexpr uint8_t kShapesDownload = 0x23;

void unit_separator(uint8_t byte) {
  if (videotex.byte_count++ == 0) {
    videotex.first_byte = byte;
    if (byte == kShapesDownload) {
      expect_more(VideotexPending::kShapes);
      videotex.shapes.header_bytes = 0;
      videotex.shapes.loading = false;
      videotex.shapes.data_bytes = 0;
    }
    return;
  }
  end_sequence();
  const int r = videotex.first_byte;
  if (r >= '0' && r <= '2') {
    if (byte < '0' || byte > '9') return;
    address(0, 10 * (r - '0') + (byte - '0'));
  } else {
    address(byte - 0x41, r - 0x40);
  }
}

constexpr uint8_t kCp437CCedilla = 0x87;

uint8_t accented(int accent, uint8_t letter) {
  if (accent == 'K') return letter == 'c' ? kCp437CCedilla : 0;
  const char* vowels = "aeiou";
  for (int i = 0; i < 5; ++i) {
    if (letter != vowels[i]) continue;
    switch (accent) {
      case 'A':
        return kCp437Grave[i];
      case 'B':
        return kCp437Acute[i];
      case 'C':
        return kCp437Circumflex[i];
      default:
        return kCp437Diaeresis[i];
    }
  }
  return 0;
}

// The G2 characters that stand alone; 0 for those not shown.
uint8_t g2_symbol(uint8_t byte) {
  switch (byte) {
    case 0x23:
      return 0x9C;  // £
    case 0x24:
      return '$';
    case 0x26:
      return '#';
    case 0x27:
      return '\'';
    case 0x2C:
      return 0x1B;  // ←
    case 0x2D:
      return 0x18;  // ↑
    case 0x2E:
      return 0x1A;  // →
    case 0x2F:
      return 0x19;  // ↓
    case 0x30:
      return 0xF8;  // °
    case 0x31:
      return 0xF1;  // ±
    case 0x38:
      return 0xF6;  // ÷
    case 0x3C:
      return 0xAC;  // ¼
    case 0x3D:
      return 0xAB;  // ½
    case 0x3E:
    case 0x6A:
    case 0x7A:
      return 0xA8;  // ¿
    default:
      return 0;
  }
}

void g2(uint8_t byte) {
  if (videotex.byte_count++ == 0) {
    videotex.first_byte = byte;
    if (byte == 'A' || byte == 'B' || byte == 'C' || byte == 'H' || byte == 'K') return;
    end_sequence();
    if (const uint8_t symbol = g2_symbol(byte)) videotex_output(symbol);
    return;
  }
  end_sequence();
  if (const uint8_t letter = accented(videotex.first_byte, byte)) {
    videotex_output(letter);
    return;
  }
  // The accent cannot go on this letter: the letter counts as received
  // alone. It is handled here rather than put back in the receive queue,
  // where it would reach the log and the auxiliary terminal a second time.
  videotex_receive(byte);
}

void repeat(uint8_t byte) {
  end_sequence();
  for (int count = byte - 64; count > 0; --count) videotex_write(videotex.last_glyph);
}

}  // namespace

void videotex_sequence_byte(uint8_t byte) {
  switch (videotex.pending) {
    case VideotexPending::kUs:
      unit_separator(byte);
      break;
    case VideotexPending::kG2:
      g2(byte);
      break;
    case VideotexPending::kEscape:
      escape(byte);
      break;
    case VideotexPending::kRepeat:
      repeat(byte);
      break;
    case VideotexPending::kPro2:
      pro2(byte);
      break;
    case VideotexPending::kPro1:
      pro1(byte);
      break;
    case VideotexPending::kCsi:
      videotex_csi_byte(byte);
      break;
    case VideotexPending::kShapes:
      videotex_shapes_byte(byte);
      break;
    case VideotexPending::kDesignation:
      designation(byte);
      break;
    case VideotexPending::kSkip:
      if (++videotex.byte_count >= videotex.skip_count) end_sequence();
      break;
    case VideotexPending::kNone:
      break;
  }
}
