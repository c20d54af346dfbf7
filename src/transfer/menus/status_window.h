// The framed progress window of the transfers, in its four layouts: ZOK,
// XMODEM/YMODEM, JMODEM and the ZMODEM / YMODEM batch one. open draws the
// frame, title and labels; message clears the message line and writes a
// text there; the value fields are written with transfer_value.
#pragma once
#include <cstdint>

enum class TransferLayout : uint8_t { zok, xmodem, jmodem, batch };
enum class TransferDirection : uint8_t { send, receive };

constexpr uint8_t kAttrFrame = 0x2B;
constexpr uint8_t kAttrLabel = 0x2E;
constexpr uint8_t kAttrTitle = 0x70;
constexpr uint8_t kAttrValue = 0x2F;

// Value fields of the single-file layouts (the batch layout's values sit
// at kBatchValueColumn).
constexpr uint8_t kValueColumn = 30;
constexpr uint8_t kBatchValueColumn = 35;
constexpr uint8_t kNameRow = 12;
constexpr uint8_t kSizeRow = 13;
constexpr uint8_t kRemainingRow = 14;
constexpr uint8_t kSpeedRow = 15;
constexpr uint8_t kTimeLeftRow = 16;
constexpr uint8_t kCheckRow = 17;
// Blanked before a value is written: the columns up to the unit label.
constexpr uint8_t kRemainingWidth = 7;
constexpr uint8_t kSpeedWidth = 7;
// The time left runs to the frame.
constexpr uint8_t kTimeLeftWidth = 15;

struct TransferStatusWindow {
  TransferLayout layout;

  // Frame, title (none in the batch layout: the batch protocols write
  // theirs) and labels. The XMODEM and JMODEM layouts also show the short
  // name of transfer_file_name.
  void open(TransferDirection direction) const;
  void message(const char* text) const;
};

inline constexpr TransferStatusWindow zok_window{TransferLayout::zok};
inline constexpr TransferStatusWindow xmodem_window{TransferLayout::xmodem};
inline constexpr TransferStatusWindow jmodem_window{TransferLayout::jmodem};
inline constexpr TransferStatusWindow batch_window{TransferLayout::batch};

// Blanks `blank_width` columns at (col, row), then writes `text` there in
// the value attribute.
void transfer_value(uint8_t col, uint8_t row, const char* text, uint8_t blank_width);
