// JMODEM blocks: length word, flags, number, data, rotating check.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kJmodemRaw = 0x01;
constexpr uint8_t kJmodemCompressed = 0x02;
constexpr uint8_t kJmodemLast = 0x04;
constexpr size_t kJmodemOverhead = 6;  // length, flags, number, check
constexpr size_t kJmodemMaxBlock = 8192;
// The longest block on the wire: a compressed block may take up to the
// compressor's limit.
constexpr size_t kJmodemMaxWire = 9216 + 4 + kJmodemOverhead;

// The 16-bit check over the first `length` bytes (the block less its check).
uint16_t jmodem_check(const uint8_t* bytes, size_t length);

// Writes the block into `out` (room for data length + 6); returns its length.
size_t jmodem_build_block(uint8_t* out, uint8_t flags, uint8_t number, const uint8_t* data,
                          size_t length);

// A whole block as received (its 2-byte length included): true when its
// length word and its check are right.
bool jmodem_block_intact(const uint8_t* block, size_t length);
// Intact, and numbered `expected_number`.
bool jmodem_block_good(const uint8_t* block, size_t length, uint8_t expected_number);
