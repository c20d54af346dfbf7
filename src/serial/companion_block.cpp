/*
 * Lays out a session as bytes in the shared mapping and reads back the fields the module may
 * change. fill_companion_mapping clears the mapping, then writes the block and the areas its far
 * addresses point to; read_companion_block takes the values once the module has ended. Numbers
 * pass through byte-wise helpers, low byte first, so the layout depends neither on the host's byte
 * order nor on struct padding, and odd offsets such as kCbSpeed at 25 need no aligned access.
 */
#include "serial/companion_block.h"

#include <cstring>

#include "base/version.h"

namespace {

constexpr size_t kTextSlot = 41;
constexpr size_t kVersionSlot = 10;
constexpr size_t kDialCommandSlot = 513;
constexpr size_t kFreeBytes = 512;
constexpr size_t kVideoBytes = kCompanionMappingSize - kAreaVideo;

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t get16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// A far address: offset, then segment 0 (the mapping).
void put_far(uint8_t* at, uint16_t offset) {
  put16(at, offset);
  put16(at + 2, 0);
}

// A text into a slot of `size`, always NUL-terminated.
void put_text(uint8_t* at, const char* text, size_t size) {
  // Zeroing the whole slot supplies the terminator and the padding. At most size - 1 characters
  // follow, so a 41-byte slot holds 40 and a longer text is cut; a null text leaves the slot
  // empty.
  std::memset(at, 0, size);
  if (text) std::memcpy(at, text, strnlen(text, size - 1));
}

// Each area must end where the next begins: 181 + 512 = 693 and 816 + 513 = 1329. A slot size
// changed without its offsets stops the build.
static_assert(kCbFree + kFreeBytes == kCompanionBlockSize);
static_assert(kAreaDialCommand + kDialCommandSlot == kAreaVideo);

}  // namespace

void fill_companion_mapping(uint8_t* m, const CompanionSession& s, const char* answer_back,
                            const char* terminal_id, const char* password, const uint8_t* video,
                            size_t video_bytes) {
  std::memset(m, 0, kCompanionMappingSize);
  put_text(m + kCbVersion, kVersionText, kVersionSlot);
  put_far(m + kCbVideoMemory, kAreaVideo);
  m[kCbColour] = s.colour;
  m[kCbSoundEffects] = s.sound_effects;
  m[kCbAnsiMusic] = s.ansi_music;
  m[kCbExtendedRows] = s.extended_rows;
  m[kCbMonochrome] = s.monochrome;
  m[kCbMouse] = s.mouse;
  m[kCbPort] = s.port;
  m[kCbParity] = s.parity;
  m[kCbDataBits] = s.data_bits;
  m[kCbStopBits] = s.stop_bits;
  m[kCbV23] = s.v23;
  put16(m + kCbSpeed, s.speed);
  put_text(m + kCbDialPrefix, s.dial_prefix, kTextSlot);
  put_text(m + kCbV23String, s.v23_string, kTextSlot);
  put_text(m + kCbNormalModeString, s.normal_mode_string, kTextSlot);
  m[kCbRightCol] = s.right_col;
  m[kCbLastRow] = s.last_row;
  m[kCbLeftCol] = s.left_col;
  m[kCbTopRow] = s.top_row;
  m[kCbStatusHidden] = s.status_hidden;
  put_far(m + kCbAnswerBack, kAreaAnswerBack);
  put_far(m + kCbTerminalId, kAreaTerminalId);
  put_far(m + kCbPassword, kAreaPassword);
  put16(m + kCbPortBase, s.port_base);
  m[kCbPortIrq] = s.port_irq;
  m[kCbEmulation] = s.emulation;
  put32(m + kCbKeptValue, s.kept_value);
  m[kCbConnectWait] = s.connect_wait;
  m[kCbRedialPause] = s.redial_pause;
  put_far(m + kCbDialCommand, kAreaDialCommand);
  std::memset(m + kCbFree, 0, kFreeBytes);

  put_text(m + kAreaAnswerBack, answer_back, kTextSlot);
  put_text(m + kAreaTerminalId, terminal_id, kTextSlot);
  put_text(m + kAreaPassword, password, kTextSlot);
  std::memset(m + kAreaDialCommand, 0, kDialCommandSlot);
  // An 80 x 25 screen fills 4000 of the 8000 bytes and the rest stays zero; a larger screen than
  // the area holds is cut.
  if (video)
    std::memcpy(m + kAreaVideo, video, video_bytes < kVideoBytes ? video_bytes : kVideoBytes);
}

// Only the in/out fields are assigned, so the caller passes a copy of the session it sent and the
// others keep their values.
void read_companion_block(const uint8_t* m, CompanionSession& s) {
  s.ansi_music = m[kCbAnsiMusic];
  s.parity = m[kCbParity];
  s.data_bits = m[kCbDataBits];
  s.stop_bits = m[kCbStopBits];
  s.v23 = m[kCbV23];
  s.speed = get16(m + kCbSpeed);
  s.status_hidden = m[kCbStatusHidden];
  s.emulation = m[kCbEmulation];
  // Widened before the shift, as a 16-bit half promoted to int could overflow: 0x5678 and 0x1234
  // give 0x12345678.
  s.kept_value = static_cast<uint32_t>(get16(m + kCbKeptValue)) |
                 static_cast<uint32_t>(get16(m + kCbKeptValue + 2)) << 16;
}
