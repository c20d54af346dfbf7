#include "app/host_stdout.h"

#include <cstdio>
#include <string>

#include "pc/cp437.h"

void write_cp437_to_host_stdout(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Control codes (newlines above all) are text here, not PC glyphs.
    const char32_t cp = *p < 0x80 ? *p : pc::kCp437ToUnicode[*p];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}
