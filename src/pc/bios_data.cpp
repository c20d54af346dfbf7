#include "pc/bios_data.h"

namespace pc {
namespace {

// Offsets wrap inside the 256 bytes so that no field can reach past them.
uint8_t& at(uint16_t offset) {
  return bios_data_area[offset & 0xFF];
}

}  // namespace

uint8_t* bios_data() {
  return bios_data_area;
}

uint8_t bda_read8(uint16_t offset) {
  return at(offset);
}

uint16_t bda_read16(uint16_t offset) {
  return static_cast<uint16_t>(at(offset) | at(offset + 1) << 8);
}

uint32_t bda_read32(uint16_t offset) {
  return uint32_t{bda_read16(offset)} | uint32_t{bda_read16(offset + 2)} << 16;
}

void bda_write8(uint16_t offset, uint8_t value) {
  at(offset) = value;
}

void bda_write16(uint16_t offset, uint16_t value) {
  at(offset) = static_cast<uint8_t>(value);
  at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void bda_write32(uint16_t offset, uint32_t value) {
  bda_write16(offset, static_cast<uint16_t>(value));
  bda_write16(offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace pc
