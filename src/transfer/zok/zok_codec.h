// ZOK packet lines: "%04d" length, the data in 3-in-4 (levels below 2) or
// 4-in-5 characters, "%04X" check (CRC-16, or the sum of the characters).
// Every character is printable 7-bit: a packet line never holds a CR.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest line a receiver takes.
constexpr int kZokLineLimit = 8200;
// Raw bytes read for a packet (129 on a slow line).
constexpr int kZokPayload = 3072;
constexpr int kZokSlowPayload = 129;
// Decoded data room: any packet line that fits the limit decodes into it.
constexpr int kZokDataRoom = 8192;

struct ZokCodec {
  bool crc = true;
  bool compress = true;
  int level = 3;
};

// Most data bytes (after compression) whose line fits kZokLineLimit.
int zok_max_data(int level);

// Encodes `count` data bytes (already compressed when the codec says so)
// into `line` (room kZokLineLimit + 8); the line's length. `data` must have
// 3 bytes of room after `count` (the last group takes what follows).
int zok_encode_line(const ZokCodec& codec, const uint8_t* data, int count, char* line);

// Checks and decodes a received line into `data` (room kZokDataRoom);
// the data length (before expansion), or 0 for a bad packet.
int zok_decode_line(const ZokCodec& codec, const char* line, int length, uint8_t* data);

// The check of a line's characters.
uint16_t zok_check(bool crc, const char* text, int length);
