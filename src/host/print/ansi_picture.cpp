// Screen pictures as text: an ANSI art file with its SAUCE record, or
// plain UTF-8 rows.
#include "host/print/ansi_picture.h"

#include <cstring>

#include "host/terminal/glyphs.h"

namespace host {
namespace {

// ANSI colour numbers of the PC's 3-bit colours.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr char kSub = 0x1A;

void append_number(std::string& out, int value) {
  out += std::to_string(value);
}

void append_sgr(std::string& out, uint8_t attr) {
  out += "\x1b[0";
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += ";3";
  append_number(out, kAnsiOfPc[attr & 7]);
  out += ";4";
  append_number(out, kAnsiOfPc[(attr >> 4) & 7]);
  out += 'm';
}

// Bytes an ANSI terminal acts on rather than draws (ENQ, BEL, BS, TAB, LF,
// FF, CR, DC2, SUB, ESC, DEL, the 8-bit CSI) are written as '*', NUL as a
// blank; the other control codes are drawn as their glyphs there too (art
// files use the arrows 18h and 19h).
uint8_t drawable(uint8_t ch) {
  switch (ch) {
    case 0x00:
      return ' ';
    case 0x05:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
    case 0x12:
    case 0x1A:
    case 0x1B:
    case 0x7F:
    case 0x9B:
      return '*';
    default:
      return ch;
  }
}

void put_le16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put_le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_field(std::string& out, const char* text, size_t width, char pad) {
  std::string field(text, std::min(std::strlen(text), width));
  field.resize(width, pad);
  out += field;
}

}  // namespace

std::string sauce_record(uint32_t data_size, int cols, int rows, std::time_t when) {
  std::string out(1, kSub);
  out += "SAUCE00";
  put_field(out, "Zoka screen", 35, ' ');
  put_field(out, "", 20, ' ');
  put_field(out, "", 20, ' ');
  // CCYYMMDD: eight characters, whatever the year.
  char date[40] = "00000000";
  struct tm local {};
  if (localtime_r(&when, &local))
    std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
  out.append(date, 8);
  put_le32(out, data_size);
  out += static_cast<char>(1);  // character data
  out += static_cast<char>(1);  // ANSi
  put_le16(out, static_cast<uint16_t>(cols));
  put_le16(out, static_cast<uint16_t>(rows));
  put_le16(out, 0);
  put_le16(out, 0);
  out += static_cast<char>(0);     // no comment block
  out += static_cast<char>(0x02);  // blink kept, 8-pixel letter spacing
  put_field(out, "IBM VGA", 22, '\0');
  return out;
}

std::string ansi_picture(const pc::ScreenPicture& picture, std::time_t when) {
  std::string out = "\x1b[0m\x1b[?7l";
  int last_attr = -1;
  for (int row = 0; row < picture.rows; ++row) {
    out += "\x1b[";
    append_number(out, row + 1);
    out += ";1H";
    for (int col = 0; col < picture.cols; ++col) {
      const size_t at = 2u * (static_cast<size_t>(row) * picture.cols + col);
      const uint8_t attr = picture.cells[at + 1];
      if (attr != last_attr) {
        append_sgr(out, attr);
        last_attr = attr;
      }
      out += static_cast<char>(drawable(picture.cells[at]));
    }
  }
  out += "\x1b[0m\x1b[?7h";
  out += "\x1b[";
  append_number(out, picture.rows);
  out += ";1H";
  const uint32_t size = static_cast<uint32_t>(out.size());
  return out + sauce_record(size, picture.cols, picture.rows, when);
}

// Plain text: UTF-8 rows, trailing blanks removed.
std::string text_picture(const pc::ScreenPicture& picture) {
  std::string out;
  for (int row = 0; row < picture.rows; ++row) {
    std::string line;
    int kept = 0;  // bytes up to the last non-blank cell
    for (int col = 0; col < picture.cols; ++col) {
      const uint8_t ch = picture.cells[2u * (static_cast<size_t>(row) * picture.cols + col)];
      append_glyph(line, ch);
      if (ch != 0 && ch != ' ') kept = static_cast<int>(line.size());
    }
    line.resize(static_cast<size_t>(kept));
    out += line + "\n";
  }
  return out;
}

}  // namespace host
