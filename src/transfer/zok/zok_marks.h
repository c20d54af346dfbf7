// Marked ZOK packets, agreed between two copies of this program: the
// sender offers them with one more word in its header, the receiver takes
// them with the same word in its acceptance (an older peer ignores the
// word, and never sees one back). Each packet's data then starts with the
// file position of its first byte, every answer names the receiver's
// position, and the end line carries the CRC-32 of the whole file: a packet
// sent twice or an answer taken for another's can no longer put a wrong
// byte in the file, and a file that differs anyway is never reported good.
// The line format stays the same: a mark is four more data bytes.
#pragma once
#include <cstdint>

// The word after the header's compression flag, and after the offset in
// the acceptance.
constexpr char kZokMarksWord[] = "POS";
// Bytes of a packet's data taken by its position (little-endian).
constexpr int kZokMarkSize = 4;

void zok_put_mark(uint8_t* data, int32_t position);
int32_t zok_get_mark(const uint8_t* data);

// An answer of the marked exchange: "!" and the receiver's position after
// a good packet, "?" and its position after a bad one.
struct ZokAnswer {
  enum class Kind : uint8_t { taken, asked_again, unreadable } kind = Kind::unreadable;
  int32_t position = 0;
};
ZokAnswer zok_parse_answer(const char* line);
// The answer line with its CR into `out` (room 16); its length.
int zok_format_answer(char* out, bool taken, int32_t position);

// The end line: "@@!@@ ", the file's CRC-32 in 8 hexadecimal digits, and
// the check of those 14 characters in 4 more. Into `out` (room 24), no CR;
// its length.
int zok_format_end_line(char* out, uint32_t file_crc);
// True for a line that begins as an end line does.
bool zok_is_end_line(const char* line);
// The CRC-32 an end line carries; false when the line is damaged.
bool zok_parse_end_line(const char* line, uint32_t& file_crc);
