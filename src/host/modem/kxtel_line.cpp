#include "host/modem/kxtel_line.h"

#include "pc/uart.h"

namespace host {

namespace {

struct CardPlace {
  uint16_t uart_base;
  int irq;
};
// The card's UART for each port, whatever the port settings say.
constexpr CardPlace kCardPlaces[5] = {{0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x370, 3}, {0x270, 3}};

}  // namespace

KxtelLine::KxtelLine(EventLoop& loop) : call_(loop) {
  card_.on_dial([this](const std::string& number) { call_.dial(number); });
  card_.on_release([this] {
    call_.hang_up();
    card_.set_carrier(false);
  });
}

KxtelLine::~KxtelLine() = default;

void KxtelLine::place_on(int com) {
  if (com < 1 || com > 4) return;
  pc::uart(com).map_at(kCardPlaces[com].uart_base, kCardPlaces[com].irq);
  card_.install(kCardPlaces[com].uart_base);
}

// The carrier the card reads is the call's.
bool KxtelLine::online() {
  const bool on = call_.online();
  card_.set_carrier(on);
  return on;
}

size_t KxtelLine::read(uint8_t* buffer, size_t max) {
  online();
  return call_.read(buffer, max);
}

size_t KxtelLine::write_room() {
  return online() ? call_.write_room() : 1;
}

size_t KxtelLine::write(const uint8_t* bytes, size_t count) {
  if (!online()) return count;  // no call: the bytes go nowhere
  return call_.write(bytes, count);
}

pc::ModemInputs KxtelLine::modem_inputs() {
  return {.dcd = online(), .cts = true, .dsr = true, .ri = false};
}

// The card's UART DTR is pulsed at every mode change; the call follows the
// line register, not DTR.
void KxtelLine::set_modem_outputs(bool, bool rts) {
  call_.set_rts(rts);
}

void KxtelLine::set_format(const pc::LineFormat& format) {
  call_.set_format(format);
}

}  // namespace host
