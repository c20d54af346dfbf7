// Control bytes of the YMODEM batch blocks.
#pragma once
#include <cstdint>

namespace ymodem {
constexpr uint8_t kSoh = 0x01;  // 128-byte block
constexpr uint8_t kStx = 0x02;  // 1024-byte block
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;  // padding
constexpr uint8_t kCrcRequest = 'C';
constexpr uint8_t kStreamRequest = 'G';
}  // namespace ymodem
