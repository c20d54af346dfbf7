// The one in-memory settings record, its change flag, and the default
// value of every field.
#include <cstring>

#include "config/config_block.h"
#include "config/config_samples.h"
#include "config/config_text.h"
#include "pc/cp437.h"

ConfigBlock config{};
bool config_dirty = false;

namespace {

// 32 characters; never shown, kept as a mark of the record's origin.
constexpr char kBanner[] = "zoka settings record, format 4. ";
static_assert(sizeof(kBanner) - 1 == 32);

constexpr PortSetting kDefaultPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

}  // namespace

ConfigBlock default_config(uint32_t build_time) {
  ConfigBlock b;
  std::memset(&b, 0, sizeof b);
  std::memcpy(b.banner, kBanner, sizeof kBanner - 1);
  b.build_time = build_time;
  b.record_version = 4;
  b.port_number = 3;
  b.baud_rate = 57600;
  b.parity = 0;
  b.data_bits = 8;
  b.stop_bits = 1;
  b.flow_control = 2;
  b.start_terminal = 1;
  b.modem_type = 1;
  set_config_text(b.download_dir, "C:\\DL\\");
  set_config_text(b.upload_dir, "C:\\UL\\");
  set_config_text(b.modem_init, "~AT&F&A3&B1&H1&K3&R2&W~^M");
  set_config_text(b.dial_prefix, "ATDT");
  set_config_text(b.hangup_string, "~~~+++~~~ATH0^M");
  set_config_text(b.v23_string, "ATS34=8^M");
  set_config_text(b.v23_inverse_string, "ATR^M");
  set_config_text(b.normal_mode_string, "ATB0^M");
  b.screen_lines = 25;
  b.video_card = 2;
  set_config_text(b.quote_prefix, "> ");
  b.colour_display = 1;
  b.ansi_music = 1;
  b.start_end_music = 0;
  b.sound_effects = 0;
  b.minitel_init_pages = 1;
  b.zok_resume = 1;
  b.zmodem_resume = 1;
  b.bell_mode = 1;
  b.connect_wait = 50;
  b.redial_pause = 10;
  b.terminal_attr = 7;
  b.pulse_tone_wait_ms = 2000;
  b.pulse_digit_gap_ms = 800;
  b.pulse_make_ms = 33;
  b.pulse_break_ms = 66;
  std::memcpy(b.com_ports, kDefaultPorts, sizeof kDefaultPorts);
  fill_sample_macros(b);
  fill_sample_directory(b);
  fill_mouse_commands(b);
  return b;
}
