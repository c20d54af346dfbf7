/*
 * Draws the progress windows of the transfers from a table holding one row of positions and texts
 * for each layout. A protocol calls open first, which paints the frame, title and labels, then
 * fills the gaps with transfer_value and message as the transfer runs. Nothing is remembered
 * between calls but the layout itself: each write blanks its field and draws over it. The name
 * shown by open comes from the shared transfer_file_name, which must be set beforehand.
 */
#include "transfer/menus/status_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"
#include "screen/screen.h"
#include "transfer/services.h"

namespace {

struct Label {
  uint8_t row;
  const char* text;
};

// Columns and rows are absolute screen positions. The label lists end with a null text, and a
// layout without labels of its own for a direction points to kNone, never to null.
struct LayoutInfo {
  uint8_t left, top, right, bottom;
  uint8_t title_col;
  const char* send_title;
  const char* receive_title;
  uint8_t label_col;
  const Label* common;
  const Label* send_only;
  const Label* receive_only;
  uint8_t caption_col, caption_row;
  const char* caption;
  uint8_t message_col, message_row, message_width;
};

constexpr Label kNone[] = {{0, nullptr}};

// The gaps in the labels are the value fields: from column 22, "Taille :" ends just before column
// 30, kValueColumn, and seven blanks lead to the unit at 37.
constexpr Label kZokLabels[] = {{12, "Fichier:"},
                                {13, "Taille :       Octets"},
                                {14, "Reste  :       Octets"},
                                {15, "Vitesse:       Cps"},
                                {16, "Encore :"},
                                {17, "Verif. :"},
                                {0, nullptr}};

constexpr Label kXmodemLabels[] = {
    {12, "Fichier:"}, {15, "Vitesse:0      Cps"}, {17, "Erreurs:0"}, {0, nullptr}};
constexpr Label kXmodemSend[] = {{13, "Taille :       Octets"},
                                 {14, "Reste  :       Octets"},
                                 {16, "X-Modem:Checksum"},
                                 {0, nullptr}};
constexpr Label kXmodemReceive[] = {
    {14, "Reçu   :0      Octets"_cp437}, {16, "X-Modem:CRC"}, {0, nullptr}};

constexpr Label kJmodemLabels[] = {{12, "Fichier:"},         {15, "Vitesse:       Cps"},
                                   {16, "Bloc N°:"_cp437},   {17, "Long de:       Octets"},
                                   {18, "Compressé:"_cp437}, {0, nullptr}};
constexpr Label kJmodemSend[] = {
    {13, "Taille :       Octets"}, {14, "Reste  :       Octets"}, {0, nullptr}};
constexpr Label kJmodemReceive[] = {{14, "Reçu   :       Octets"_cp437}, {0, nullptr}};

constexpr Label kBatchLabels[] = {{10, "Fichier:"},
                                  {11, "Taille :          Octets"},
                                  {12, "Reste  :          Octets"},
                                  {13, "Vitesse:          Cps"},
                                  {14, "Erreurs:"},
                                  {0, nullptr}};

// Indexed by the value of TransferLayout, so the rows must keep the order of that enum.
const LayoutInfo kLayouts[] = {
    {20, 10, 45, 22, 25, "   ENVOI  ZOK   ", " RECEPTION  ZOK ", 22, kZokLabels, kNone, kNone, 25,
     19, "Dernier Message: ", 22, 21, 22},
    {20, 10, 45, 22, 23, " EMISSION    XMODEM ", " RECEPTION   XMODEM ", 22, kXmodemLabels,
     kXmodemSend, kXmodemReceive, 24, 19, " Dernier Message: ", 22, 21, 22},
    {20, 10, 45, 23, 23, " EMISSION    JMODEM ", " RECEPTION   JMODEM ", 22, kJmodemLabels,
     kJmodemSend, kJmodemReceive, 24, 20, " Dernier Message: ", 22, 22, 22},
    {22, 8, 57, 21, 0, nullptr, nullptr, 27, kBatchLabels, kNone, kNone, 29, 17,
     " Dernier Message: ", 24, 19, 31},
};

const LayoutInfo& info(TransferLayout layout) {
  return kLayouts[static_cast<int>(layout)];
}

void put_labels(uint8_t col, const Label* labels) {
  for (; labels->text; ++labels) put_text_at(col, labels->row, labels->text, kAttrLabel);
}

// The width is cut to 80 because the buffer holds 80 spaces and the ending zero.
void blank(uint8_t col, uint8_t row, uint8_t width, uint8_t attr) {
  char spaces[81];
  if (width > 80) width = 80;
  std::memset(spaces, ' ', width);
  spaces[width] = 0;
  put_text_at(col, row, spaces, attr);
}

}  // namespace

void transfer_value(uint8_t col, uint8_t row, const char* text, uint8_t blank_width) {
  // A count too long for its field is shown in K, M or G (steps of 1024):
  // written whole it would run over its unit label.
  char shown[24];
  std::snprintf(shown, sizeof shown, "%s", text);
  size_t length = std::strlen(shown);
  // Only plain digits are scaled, so a sign or a letter rules a text out. The limit of 19 digits
  // keeps the value within 64 bits.
  bool number = length > 0 && length < 20;
  for (size_t i = 0; i < length && number; ++i) number = shown[i] >= '0' && shown[i] <= '9';
  if (number && length > blank_width) {
    uint64_t value = std::strtoull(shown, nullptr, 10);
    const char* suffix = "KMG";
    // Each turn divides by 1024, rounding down, and moves to the next suffix: 12345678 in a field
    // of 7 becomes 12056K and stops. After G the loop ends even if the text is still too long.
    do {
      value /= 1024;
      std::snprintf(shown, sizeof shown, "%llu%c", static_cast<unsigned long long>(value), *suffix);
    } while (std::strlen(shown) > blank_width && *++suffix);
    length = std::strlen(shown);
  }
  // Cuts what scaling could not shorten, including text that is not a number.
  if (length > blank_width) shown[blank_width] = 0;
  blank(col, row, blank_width, kAttrValue);
  put_text_at(col, row, shown, kAttrValue);
}

void TransferStatusWindow::open(TransferDirection direction) const {
  const LayoutInfo& l = info(layout);
  const bool sending = direction == TransferDirection::send;
  draw_box(l.left, l.top, l.right, l.bottom, kAttrFrame);
  // The batch layout has null titles.
  if (l.send_title)
    put_text_at(l.title_col, l.top, sending ? l.send_title : l.receive_title, kAttrTitle);
  put_labels(l.label_col, l.common);
  put_labels(l.label_col, sending ? l.send_only : l.receive_only);
  put_text_at(l.caption_col, l.caption_row, l.caption, kAttrTitle);
  // Both layouts have their "Fichier:" label on kNameRow; for the other two, open writes no name.
  if (layout == TransferLayout::xmodem || layout == TransferLayout::jmodem) {
    char name[kShortNameSize];
    transfer_name(name, transfer_file_name);
    put_text_at(kValueColumn, kNameRow, name, kAttrValue);
  }
}

void TransferStatusWindow::message(const char* text) const {
  const LayoutInfo& l = info(layout);
  // Blanking removes the tail of a longer message before. The new text is not cut here, so it
  // should fit message_width: 22 columns, or 31 in the batch layout.
  blank(l.message_col, l.message_row, l.message_width, kAttrValue);
  put_text_at(l.message_col, l.message_row, text, kAttrValue);
}
