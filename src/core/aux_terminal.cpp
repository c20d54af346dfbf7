#include "core/aux_terminal.h"

#include <cstdio>

#include "base/session.h"
#include "base/timing.h"
#include "pc/dos.h"
#include "serial/port_driver.h"

namespace {

constexpr uint32_t kMinSpeed = 1200;
constexpr uint32_t kMaxSpeed = 230400;
constexpr uint16_t kAuxTxQueue = 512;
constexpr uint16_t kAuxRxQueue = 128;
constexpr uint8_t kFlowCtsIgnored = 1;
constexpr uint16_t kReadingPauseMs = 3000;

// Leading decimal digits, as the DOS runtime's number reader took them.
std::optional<uint32_t> leading_number(const char* text) {
  uint32_t value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
    value = value * 10 + static_cast<uint32_t>(*text - '0');
    if (value > kMaxSpeed) return value;  // out of range already; stop growing
  }
  if (digits == 0) return std::nullopt;
  return value;
}

void close_aux_port() {
  port_close(session_state.aux_port);
}

}  // namespace

bool is_aux_switch(int argc, char** argv) {
  return argc >= 2 && argv[1] != nullptr && (argv[1][0] == '-' || argv[1][0] == '/');
}

std::optional<AuxSwitch> parse_aux_switch(int argc, char** argv) {
  if (!is_aux_switch(argc, argv) || argc < 4) return std::nullopt;
  AuxSwitch aux{};
  const char port_digit = argv[1][1];
  if (port_digit < '1' || port_digit > '4') return std::nullopt;
  aux.port = static_cast<uint8_t>(port_digit - '0');

  const auto speed = leading_number(argv[2]);
  if (!speed || *speed < kMinSpeed || *speed > kMaxSpeed) return std::nullopt;
  aux.speed = *speed;

  switch (argv[3][0]) {
    case '7':
    case 'E':
      aux.parity = 2;
      aux.data_bits = 7;
      break;
    case '8':
    case 'N':
      aux.parity = 0;
      aux.data_bits = 8;
      break;
    default:
      return std::nullopt;
  }
  return aux;
}

bool open_aux_terminal(const AuxSwitch& aux) {
  char line[64];
  std::snprintf(line, sizeof line, "Terminal Auxiliaire : Com %d  %u %s\n", aux.port,
                static_cast<unsigned>(aux.speed), aux.parity == 2 ? "E71" : "N81");
  pc::dos_write_stdout(line);
  if (!port_open(aux.port, aux.speed, aux.parity, aux.data_bits, 1, kAuxTxQueue, kAuxRxQueue))
    return false;
  session_state.aux_port = aux.port;
  session_state.aux_speed = aux.speed;
  port_set_flow_mode(aux.port, kFlowCtsIgnored);
  pc::dos_atexit(close_aux_port);
  delay_ms(kReadingPauseMs);
  return true;
}
