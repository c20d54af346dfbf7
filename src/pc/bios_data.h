// BIOS data area (segment 0040h, 256 bytes) with the fields the program
// reads: shift flags at 17h, video columns 4Ah, regen size 4Ch, cursor
// position 50h, tick count at 6Ch, rows minus one at 84h.
#pragma once
#include <cstdint>

namespace pc {

// The area itself, visible so that a field read for every byte on a busy
// line is a load, not a call.
alignas(4) inline constinit uint8_t bios_data_area[256] = {};

uint8_t* bios_data();  // 256 bytes
uint8_t bda_read8(uint16_t offset);
uint16_t bda_read16(uint16_t offset);
uint32_t bda_read32(uint16_t offset);
void bda_write8(uint16_t offset, uint8_t value);
void bda_write16(uint16_t offset, uint16_t value);
void bda_write32(uint16_t offset, uint32_t value);

constexpr uint16_t kBdaShiftFlags = 0x17;
constexpr uint16_t kBdaVideoColumns = 0x4A;
constexpr uint16_t kBdaRegenSize = 0x4C;
constexpr uint16_t kBdaTickCount = 0x6C;
constexpr uint16_t kBdaRowsMinusOne = 0x84;

}  // namespace pc
