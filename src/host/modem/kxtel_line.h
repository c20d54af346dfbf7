// kxtel: the KxTel V23 card as a device. Its registers (pc::KxtelDevice)
// sit below its UART, which is moved to the card's address for the port;
// the number the card dials is carried over the phonebook like the
// built-in modem's, and the card reads the carrier once connected. The
// card has no command set: while there is no call, what the program sends
// goes nowhere.
#pragma once
#include <string>

#include "host/event_loop.h"
#include "host/modem/phone_call.h"
#include "pc/kxtel_device.h"
#include "pc/line_backend.h"

namespace host {

class KxtelLine final : public pc::LineBackend {
 public:
  explicit KxtelLine(EventLoop& loop);
  ~KxtelLine() override;

  // Moves COM `com`'s UART to the card's address and installs the card's
  // registers below it.
  void place_on(int com);

  size_t read(uint8_t* buffer, size_t max) override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  pc::ModemInputs modem_inputs() override;
  void set_modem_outputs(bool dtr, bool rts) override;
  void set_format(const pc::LineFormat& format) override;
  void set_break(bool) override {}
  std::string describe() const override { return "kxtel"; }
  std::string call_failure() const override { return call_.failure(); }

  const pc::KxtelDevice& card() const { return card_; }

 private:
  bool online();

  PhoneCall call_;
  pc::KxtelDevice card_;
};

}  // namespace host
