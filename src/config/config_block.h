// The settings record stored inside the executable: a packed byte layout
// whose offsets are a file format (4,376 bytes, little-endian numbers).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// The record is copied to and from the file byte for byte.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)

struct PortSetting {
  uint16_t io_base;
  uint8_t irq;
};

struct DirectoryEntry {
  char name[16];
  char number[16];
  char enq_id[11];
  uint16_t baud_rate;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
  uint8_t v23_mode;
  uint8_t terminal;
};

struct MouseCommand {
  char label[9];
  char text[66];
};

struct ConfigBlock {
  char banner[44];
  uint32_t build_time;
  uint16_t record_version;
  uint16_t reserved_50;
  uint8_t port_number;
  uint16_t baud_rate;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
  uint8_t flow_control;
  uint8_t start_terminal;
  uint8_t modem_type;
  char download_dir[41];
  char upload_dir[41];
  char modem_init[41];
  char dial_prefix[41];
  char hangup_string[41];
  char v23_string[41];
  char v23_inverse_string[41];
  char normal_mode_string[41];
  uint8_t screen_lines;
  uint8_t video_card;
  char terminal_id[41];
  char quote_prefix[21];
  uint8_t reserved_453[82];
  uint8_t colour_display;
  uint8_t ansi_music;
  uint8_t start_end_music;
  uint8_t sound_effects;
  uint8_t minitel_init_pages;
  uint8_t zok_resume;
  uint8_t zmodem_resume;
  uint8_t bell_mode;
  uint8_t connect_wait;
  uint8_t redial_pause;
  uint8_t terminal_attr;
  uint16_t pulse_tone_wait_ms;
  uint16_t pulse_digit_gap_ms;
  uint16_t pulse_make_ms;
  uint16_t pulse_break_ms;
  PortSetting com_ports[4];
  char macros[10][61];
  DirectoryEntry directory[16];
  MouseCommand mouse_commands[32];
};

#pragma pack(pop)

static_assert(sizeof(PortSetting) == 3);
static_assert(sizeof(DirectoryEntry) == 50);
static_assert(sizeof(MouseCommand) == 75);
static_assert(sizeof(ConfigBlock) == 4376);
static_assert(offsetof(ConfigBlock, baud_rate) == 53);
static_assert(offsetof(ConfigBlock, download_dir) == 61);
static_assert(offsetof(ConfigBlock, screen_lines) == 389);
static_assert(offsetof(ConfigBlock, quote_prefix) == 432);
static_assert(offsetof(ConfigBlock, colour_display) == 535);
static_assert(offsetof(ConfigBlock, terminal_attr) == 545);
static_assert(offsetof(ConfigBlock, com_ports) == 554);
static_assert(offsetof(ConfigBlock, macros) == 566);
static_assert(offsetof(ConfigBlock, directory) == 1176);
static_assert(offsetof(ConfigBlock, mouse_commands) == 1976);

// The one in-memory copy, read by field name everywhere.
extern ConfigBlock config;
extern bool config_dirty;

// Mouse command slots: 0..15 are the built-in commands, 16..31 the user's.
constexpr int kBuiltInMouseCommands = 16;
// A free mouse command slot has a label of eight of these.
constexpr char kFreeMouseSlotChar = static_cast<char>(0xFA);

// The record as the build stores it in the program image, with every
// default value and the sample directory, macros and mouse commands.
// `build_time` is the given time stamp (seconds since 1970).
ConfigBlock default_config(uint32_t build_time = 0);
