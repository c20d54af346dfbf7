// The KxTel V23 modem card: its own UART (a COM model moved to the card's
// address) and two registers 16 and 15 ports below it. The control
// register selects the mode (idle, dialing, a DTMF digit, waiting for the
// carrier, the V23 channel); the line register takes the line, sends the
// tone, opens it for a dial pulse, and reads B3h while the carrier is
// there. Digits, by tone or by pulses, are collected into the number the
// card dials when it is told to wait for the carrier.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/io_bus.h"

namespace pc {

class KxtelDevice final : public IoHandler {
 public:
  static constexpr uint8_t kLineCarrier = 0xB3;
  static constexpr size_t kMaxNumber = 40;
  static constexpr size_t kMaxLoggedWrites = 256;

  ~KxtelDevice() override;

  // The registers below the card's UART at `uart_base`.
  void install(uint16_t uart_base);
  void remove();

  // The number, when the card starts waiting for the carrier.
  void on_dial(std::function<void(const std::string& number)> dial) { dial_ = std::move(dial); }
  // The line was released (control idle, or line register 0 with a call).
  void on_release(std::function<void()> release) { release_ = std::move(release); }
  void set_carrier(bool on) { carrier_ = on; }
  bool carrier() const { return carrier_; }

  uint8_t io_read(uint16_t port) override;
  void io_write(uint16_t port, uint8_t value) override;

  // What the program wrote to the control register, in order (the last
  // kMaxLoggedWrites), and the number being dialed or last dialed.
  const std::string& control_writes() const { return control_log_; }
  const std::string& number() const { return number_; }

 private:
  void write_control(uint8_t value);
  void write_line(uint8_t value);
  void end_pulse_digit();

  uint16_t base_ = 0;  // the control register; the line register follows
  bool installed_ = false;
  uint8_t control_ = 0x10;
  uint8_t line_ = 0;
  bool dialing_ = false;
  bool carrier_ = false;
  int pulses_ = 0;
  uint64_t last_pulse_us_ = 0;
  std::string number_;
  std::string control_log_;
  std::function<void(const std::string&)> dial_;
  std::function<void()> release_;
};

}  // namespace pc
