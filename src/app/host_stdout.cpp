#include "app/host_stdout.h"

#include <cstdio>
#include <string>

#include "host/terminal/glyphs.h"
#include "pc/cp437.h"

void write_cp437_to_host_stdout(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Control codes (newlines above all) are text here, not PC glyphs.
    const char32_t cp = *p < 0x80 ? *p : pc::kCp437ToUnicode[*p];
    host::append_utf8(out, cp);
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}
