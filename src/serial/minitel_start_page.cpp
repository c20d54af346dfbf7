// The page the Minitel shows when the program starts with it as the
// modem: the name as a mosaic logo on blue, then a warning in a red frame.
#include <array>

#include "serial/minitel_modem.h"

namespace {

constexpr uint8_t kClear = 0x0C, kUs = 0x1F, kEsc = 0x1B, kSo = 0x0E, kSi = 0x0F, kRep = 0x12;
constexpr uint8_t kSs2 = 0x19;
constexpr uint8_t kFgRed = 0x41, kFgYellow = 0x43, kFgMagenta = 0x45, kFgCyan = 0x46,
                  kFgWhite = 0x47;
constexpr uint8_t kBgBlue = 0x54;
constexpr uint8_t kNormalSize = 0x4C, kDoubleWidth = 0x4E;
constexpr uint8_t kMosaicFull = 0x7F, kBlank = 0x20;
constexpr int kColumns = 40;

// The letters of the logo, five cells by seven rows each.
constexpr const char* kLogo[4][7] = {
    {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},
    {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
};

struct Page {
  std::array<uint8_t, kMinitelStartPageSize> bytes{};
  size_t used = 0;

  constexpr void put(uint8_t byte) { bytes.at(used++) = byte; }
  constexpr void at(int row, int col) {
    put(kUs);
    put(static_cast<uint8_t>(0x40 + row));
    put(static_cast<uint8_t>(0x40 + col));
  }
  constexpr void esc(uint8_t code) {
    put(kEsc);
    put(code);
  }
  // `count` times `byte`, the repeats through REP.
  constexpr void run(uint8_t byte, int count) {
    put(byte);
    if (count == 2) put(byte);
    if (count > 2) {
      put(kRep);
      put(static_cast<uint8_t>(0x40 + count - 1));
    }
  }
  // Text in UTF-8; the French letters through their accent codes.
  constexpr void text(const char* utf8) {
    for (const char* p = utf8; *p; ++p) {
      const auto c = static_cast<uint8_t>(*p);
      if (c != 0xC3) {
        put(c);
        continue;
      }
      const auto next = static_cast<uint8_t>(*++p);
      const uint8_t accent = next == 0xA9 ? 0x42 : next == 0xA7 ? 0x4B : next == 0xAA ? 0x43 : 0x41;
      const uint8_t letter = next == 0xA0 ? 'a' : next == 0xA7 ? 'c' : 'e';
      put(kSs2);
      put(accent);
      put(letter);
    }
  }
};

constexpr void logo_row(Page& page, int row) {
  page.at(row, 1);
  page.esc(kBgBlue);
  page.esc(kFgWhite);
  page.put(kSo);
  if (row == 1 || row == 9) return page.run(kBlank, 24);
  int blanks = 0;
  auto flush = [&] {
    if (blanks) page.run(kBlank, blanks);
    blanks = 0;
  };
  for (const auto& letter : kLogo) {
    for (const char* cell = letter[row - 2]; *cell; ++cell) {
      if (*cell == ' ') {
        ++blanks;
      } else {
        flush();
        page.put(kMosaicFull);
      }
    }
    ++blanks;  // the gap after each letter
  }
  flush();
}

constexpr void frame(Page& page) {
  for (int row : {10, 24}) {
    page.at(row, 1);
    page.esc(kFgRed);
    page.put(kSo);
    page.run(kMosaicFull, kColumns);
  }
  for (int row = 11; row <= 23; ++row) {
    for (int col : {1, kColumns}) {
      page.at(row, col);
      page.esc(kFgRed);
      page.put(kSo);
      page.put(kMosaicFull);
    }
  }
}

constexpr void line(Page& page, int row, uint8_t colour, const char* utf8) {
  page.at(row, 3);
  page.put(kSi);
  page.esc(colour);
  page.text(utf8);
}

constexpr Page build_page() {
  Page page;
  page.put(kClear);
  for (int row = 1; row <= 9; ++row) logo_row(page, row);
  page.at(6, 26);
  page.put(kSi);
  page.text("Utilisation du ");
  page.at(7, 26);
  page.put(kSi);
  page.text("minitel.  (!!!)");
  frame(page);
  page.at(11, 8);
  page.put(kSi);
  page.esc(kFgYellow);
  page.esc(kDoubleWidth);
  page.text("AVERTISSEMENT");
  page.esc(kNormalSize);
  line(page, 15, kFgMagenta, "Le Minitel n'a jamais été conçu");
  line(page, 16, kFgMagenta, "pour être piloté par un logiciel");
  line(page, 17, kFgMagenta, "de communication : le résultat");
  line(page, 18, kFgMagenta, "peut être imprévisible. Un vrai");
  line(page, 19, kFgMagenta, "modem vous rendrait de bien");
  line(page, 20, kFgMagenta, "meilleurs services.");
  line(page, 22, kFgCyan, "Bien des fonctions du programme");
  line(page, 23, kFgCyan, "ne peuvent s'obtenir sans modem.");
  page.at(24, 1);  // the cursor out of the way
  // The rest are NULs, which the Minitel ignores.
  return page;
}

constexpr Page kStartPage = build_page();
static_assert(kStartPage.used <= kMinitelStartPageSize);

}  // namespace

const uint8_t* minitel_start_page() {
  return kStartPage.bytes.data();
}
