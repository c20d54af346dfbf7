// CRC-16 of XMODEM-CRC and ZOK: polynomial 0x1021, register starting at 0,
// most significant bit first, no final inversion ("123456789" gives 0x31C3).
#pragma once
#include <cstddef>
#include <cstdint>

uint16_t crc16(const uint8_t* data, size_t length);

// One more byte into a running register, for callers that check as bytes
// arrive.
uint16_t crc16_update(uint16_t crc, uint8_t byte);
// The register after `length` more bytes.
uint16_t crc16_update(uint16_t crc, const uint8_t* data, size_t length);
