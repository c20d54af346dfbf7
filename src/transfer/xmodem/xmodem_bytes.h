// Control bytes and shared pieces of the XMODEM send and receive.
#pragma once
#include <cstdint>

#include "transfer/menus/status_window.h"

namespace xmodem {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kCrcRequest = 'C';
constexpr uint8_t kPad = 0x1A;

// Header, number, complement, 1024 data bytes, two check bytes and room.
constexpr int kBlockBuffer = 1030;

// The 1 KB form: "Y" over the title's X and the mode text.
void show_one_k(const char* mode_text);

// The mode field at column 30, row 16.
void show_mode(const char* text);

// Writes a number in a value field.
void show_number(uint8_t row, long value);

}  // namespace xmodem

// Message, beeps, the 2000 ms pause every transfer ends with.
void transfer_end(const TransferStatusWindow& window, const char* message, int beeps);
