#include "serial/minitel_modem.h"

#include <cstring>

#include "base/timing.h"
#include "config/config_block.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"

namespace {

template <size_t N>
struct Bytes {
  uint8_t b[N];
};

constexpr Bytes<3> kReset = {{0x1B, 0x39, 0x7F}};
constexpr Bytes<3> kConnect = {{0x1B, 0x39, 0x68}};
constexpr Bytes<3> kDisconnect = {{0x1B, 0x39, 0x67}};
constexpr Bytes<3> kReverse = {{0x1B, 0x39, 0x6C}};
constexpr Bytes<3> kUnreverse = {{0x1B, 0x39, 0x6D}};
constexpr Bytes<3> kDialPrepare = {{0x1B, 0x39, 0x53}};
constexpr Bytes<5> kDialRouting = {{0x1B, 0x3B, 0x61, 0x5C, 0x53}};

// The pages while dialing: clear, the name on row 8, what is going on on
// row 11, "Numéro:" on row 15 where the number follows.
constexpr char kCallingPage[] =
    "\x0C\x1FHK\x1B"
    "C\x1BO  ZOKA\x1FKB\x1B"
    "B\x1BNTENTATIVE D'APPEL.\x1FOB\x1B"
    "F\x1BMNum\x19"
    "Bero:";
constexpr char kDialingPage[] =
    "\x0C\x1FHK\x1B"
    "C\x1BO  ZOKA\x1FKB\x1B"
    "B\x1BNNUMEROTATION DTMF.\x1FOB\x1B"
    "F\x1BMNum\x16"
    "Bero:";
static_assert(sizeof kCallingPage - 1 == 55 && sizeof kDialingPage - 1 == 55);
constexpr char kWaitingLine[] =
    "\x1FTB\x1B"
    "A\x1BHAttente de porteuse...";
static_assert(sizeof kWaitingLine - 1 == 29);
// The program's name and version on the Minitel's status row (row 0),
// which a line feed leaves.
constexpr char kBanner[] = "\x1F\x40\x41ZOKA 1.31 - Minitel en modem\x0A";

constexpr int kDrainTurns = 4;
constexpr uint16_t kDrainPauseMs = 120;
constexpr uint16_t kDialPrepareMs = 1500;
constexpr uint16_t kTildeMs = 500;
constexpr uint16_t kCommaMs = 2000;

int line_port() {
  return line_settings.port;
}

template <size_t N>
void send(const Bytes<N>& bytes) {
  for (uint8_t byte : bytes.b) port_put(line_port(), byte);
}

void send_text(const char* text) {
  port_put_text(line_port(), text);
}

bool pulse_dialing() {
  return std::strchr(config.dial_prefix, 'p') || std::strchr(config.dial_prefix, 'P');
}

void send_pulses(int count) {
  for (int i = 0; i < count; ++i) {
    send(kDisconnect);
    delay_ms(config.pulse_make_ms);
    send(kConnect);
    delay_ms(config.pulse_break_ms);
  }
}

void dial_with_minitel(const char* number) {
  send(kReset);
  minitel_drain(kDrainTurns);
  send_text(kDialingPage);
  send_text(kBanner);
  send_text(number);
  send(kDialPrepare);
  delay_ms(kDialPrepareMs);
  send(kDialRouting);
  send_text(number);
  send(kConnect);
  send_text(kWaitingLine);
}

void dial_with_pulses(const char* number) {
  send(kReset);
  send(kConnect);
  minitel_drain(kDrainTurns);
  send_text(kCallingPage);
  send_text(kBanner);
  send_text(number);
  delay_ms(config.pulse_tone_wait_ms);
  for (const char* p = number; *p; ++p) {
    if (*p == '~') {
      delay_ms(kTildeMs);
    } else if (*p == ',') {
      delay_ms(kCommaMs);
    } else if (*p >= '0' && *p <= '9') {
      // The pulses must follow each other at their own pace, not behind
      // the page still on its way.
      wait_transmit_drained(line_port());
      send_pulses(*p == '0' ? 10 : *p - '0');
      delay_ms(config.pulse_digit_gap_ms);
    }
  }
  send_text(kWaitingLine);
}

}  // namespace

void minitel_drain(int n) {
  for (int i = 0; i < n; ++i) {
    if (port_rx_ready(line_port())) port_get(line_port());
    delay_ms(kDrainPauseMs);
  }
}

void minitel_start() {
  send(kReset);
  minitel_drain(kDrainTurns);
  if (!config.minitel_init_pages) return;
  const uint8_t* page = minitel_start_page();
  for (size_t i = 0; i < kMinitelStartPageSize; ++i) port_put(line_port(), page[i]);
  send_text(kBanner);
}

void minitel_hang_up() {
  send(kDisconnect);
  send(kReset);
  minitel_drain(kDrainTurns);
}

void minitel_toggle_reverse() {
  if (v23_inverted) {
    v23_inverted = 0;
    send(kUnreverse);
  } else {
    send(kReverse);
    v23_inverted = 1;
  }
}

void minitel_dial(const char* number) {
  if (pulse_dialing())
    dial_with_pulses(number);
  else
    dial_with_minitel(number);
}
