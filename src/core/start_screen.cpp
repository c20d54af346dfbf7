#include "core/start_screen.h"

#include "base/version.h"
#include "pc/cp437.h"
#include "screen/mouse_hooks.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kFrameAttr = 0x1F;
constexpr uint8_t kYellowAttr = 0x1E;
constexpr uint8_t kCyanAttr = 0x1B;
constexpr uint8_t kGreyAttr = 0x17;
constexpr uint8_t kNoticeAttr = 0x70;

// The program's name in block letters, 27 cells wide: Z, O, K, A.
constexpr const char* kLogo[5] = {
    "██████ ▄████▄ ██  ██  ▐██▌ "_cp437, "   ▄█▀ ██  ██ ██ ▄█▀ ▐█  █▌"_cp437,
    " ▄█▀   ██  ██ ████   ██████"_cp437, "█▀     ██  ██ ██ ▀█▄ ██  ██"_cp437,
    "██████ ▀████▀ ██  ██ ██  ██"_cp437,
};

}  // namespace

void show_start_screen(uint8_t col, uint8_t row) {
  paint_frame(col, row, col + 39, row + 20, ' ', kFrameAttr, kFramePlainFlags);
  for (int i = 0; i < 5; ++i) put_text_at(col + 6, row + 2 + i, kLogo[i], kYellowAttr);
  put_text_at(col + 1, row + 8, "  Le terminal des BBS  Version", kYellowAttr);
  put_text_at(col + 32, row + 8, kVersionText, kCyanAttr);
  put_text_at(col + 1, row + 10, " Programme simple  de  communications ", kCyanAttr);
  put_text_at(col + 1, row + 11, " pour connexions sur serveurs de type ", kCyanAttr);
  put_text_at(col + 1, row + 12, " BBS ou certains serveurs Vidéotex."_cp437, kCyanAttr);
  put_text_at(col + 1, row + 14, " Merci aux sysops et aux testeurs !", kGreyAttr);
  put_text_at(col + 1, row + 16, "       Ecran d'aide :tapez ALT-Z", kYellowAttr);
  put_text_at(col + 1, row + 17, "       Configuration:tapez ALT-S", kYellowAttr);
  if (mouse_pointer_in_use())
    put_text_at(col + 1, row + 18, "       Menu  Souris :Bouton Droit", kYellowAttr);
  put_text_at(col + 1, row + 19, " Diffusion libre et gratuite.         ", kNoticeAttr);
}

// The dated greeting box.
namespace {

struct DatedGreeting {
  uint8_t month;
  uint8_t day;
  GreetingLines lines;
};

// First match wins; a year before 1990 is tested before these.
const DatedGreeting kDatedGreetings[] = {
    {4, 1, {"Premier Avril !!!"_cp437, "Méfiez-vous des poissons..."_cp437}},
    {12, 25, {"25 Décembre..."_cp437, "Joyeux Noël,mon vieux !!!"_cp437}},
    {1, 1, {"Bonne  Année !"_cp437, "Et à ta santé...    Hips!"_cp437}},
    {5, 1, {"1er Mai, Fête du Travail !"_cp437, "Coupez moi cet ordinateur!"_cp437}},
    {7, 14, {"14 Juillet... La prise de"_cp437, "la Bastille,du 220 Volts?"_cp437}},
    {11, 21, {"Le 21 Novembre !          "_cp437, "Anniversaire de l'Auteur !"_cp437}},
    {8, 15, {"Comment ? Vous êtes encore"_cp437, "là dessus le 15 Août vous?"_cp437}},
};

constexpr int kColumns = 80;
constexpr int kBoxLeft = 47;
constexpr int kBoxWidth = 32;
constexpr int kTextCol = 50;
constexpr uint8_t kBoxAttr = 0x4F;
constexpr uint8_t kTextAttr = 0x4E;

void put_cell(uint8_t* video, int col, int row, uint8_t ch, uint8_t attr) {
  uint8_t* cell = video + (row * kColumns + col) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void box_row(uint8_t* video, int row, uint8_t fill) {
  put_cell(video, kBoxLeft, row, 0xDB, kBoxAttr);
  for (int col = kBoxLeft + 1; col < kBoxLeft + kBoxWidth - 1; ++col)
    put_cell(video, col, row, fill, kBoxAttr);
  put_cell(video, kBoxLeft + kBoxWidth - 1, row, 0xDB, kBoxAttr);
}

void text_row(uint8_t* video, int row, const char* text) {
  int col = kTextCol;
  for (; *text && col < kBoxLeft + kBoxWidth - 1; ++text, ++col)
    put_cell(video, col, row, static_cast<uint8_t>(*text), kTextAttr);
  put_cell(video, col, row, 0, kTextAttr);
}

}  // namespace

GreetingLines greeting_for_date(const pc::DosDate& date) {
  if (date.year < 1990)
    return {"Cher ami,vu la date système"_cp437, "vous vivez dans le passé  !"_cp437};
  for (const auto& greeting : kDatedGreetings)
    if (greeting.month == date.month && greeting.day == date.day) return greeting.lines;
  return {nullptr, nullptr};
}

void start_greeting(uint8_t* video_memory) {
  const GreetingLines lines = greeting_for_date(pc::dos_get_date());
  if (!lines.line1 || !video_memory) return;
  box_row(video_memory, 0, 0xDF);
  box_row(video_memory, 1, ' ');
  box_row(video_memory, 2, ' ');
  box_row(video_memory, 3, 0xDC);
  text_row(video_memory, 1, lines.line1);
  text_row(video_memory, 2, lines.line2);
}
