// The 693-byte CompanionBlock handed to the companion dialer module, in a
// memory mapping shared with it. "Far addresses" in the block are offsets
// into that mapping (segment 0), where the texts the module may read and
// write lie after the block. docs/companion-module.md has the convention.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kCompanionBlockSize = 693;

// Offsets of the fields in the block.
enum CompanionField : uint16_t {
  kCbVersion = 0,  // 10 bytes
  kCbVideoMemory = 10,
  kCbColour = 14,
  kCbSoundEffects = 15,
  kCbAnsiMusic = 16,  // in/out
  kCbExtendedRows = 17,
  kCbMonochrome = 18,
  kCbMouse = 19,
  kCbPort = 20,
  kCbParity = 21,    // in/out
  kCbDataBits = 22,  // in/out
  kCbStopBits = 23,  // in/out
  kCbV23 = 24,       // in/out
  kCbSpeed = 25,     // in/out, 2 bytes
  kCbDialPrefix = 27,
  kCbV23String = 68,
  kCbNormalModeString = 109,
  kCbRightCol = 150,
  kCbLastRow = 151,
  kCbLeftCol = 152,
  kCbTopRow = 153,
  kCbStatusHidden = 154,  // in/out
  kCbAnswerBack = 155,
  kCbTerminalId = 159,
  kCbPassword = 163,
  kCbPortBase = 167,  // 2 bytes
  kCbPortIrq = 169,
  kCbEmulation = 170,  // in/out
  kCbKeptValue = 171,  // in/out, 4 bytes
  kCbConnectWait = 175,
  kCbRedialPause = 176,
  kCbDialCommand = 177,
  kCbFree = 181,  // 512 bytes
};

// Where the block's far addresses point, in the shared mapping.
enum CompanionArea : uint16_t {
  kAreaAnswerBack = 693,   // 41 bytes
  kAreaTerminalId = 734,   // 41
  kAreaPassword = 775,     // 41
  kAreaDialCommand = 816,  // 513
  kAreaVideo = 1329,       // the text screen, up to 80 x 50 cells
  kCompanionMappingSize = 1329 + 8000,
};

// The session as the module sees it, and what it may change.
struct CompanionSession {
  uint8_t colour, sound_effects, ansi_music, extended_rows, monochrome, mouse;
  uint8_t port, parity, data_bits, stop_bits, v23;
  uint16_t speed;
  const char* dial_prefix;
  const char* v23_string;
  const char* normal_mode_string;
  uint8_t right_col, last_row, left_col, top_row;
  uint8_t status_hidden;
  uint16_t port_base;
  uint8_t port_irq;
  uint8_t emulation;
  uint32_t kept_value;
  uint8_t connect_wait, redial_pause;
};

// Fills the block and its areas in `mapping` (kCompanionMappingSize bytes):
// the "in" fields, the texts, the screen (`video`, `video_bytes`), an
// empty command buffer and zeros in the free part.
void fill_companion_mapping(uint8_t* mapping, const CompanionSession& session,
                            const char* answer_back, const char* terminal_id, const char* password,
                            const uint8_t* video, size_t video_bytes);

// The "out" fields of the block, as the module left them.
void read_companion_block(const uint8_t* mapping, CompanionSession& session);
