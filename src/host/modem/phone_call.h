// A call placed for a device that dials by itself (the KxTel card, a
// Minitel): the number goes through the built-in modem, so it reaches
// what the phonebook says; the modem's result words stay here, and only
// the connected call's bytes pass.
#pragma once
#include <string>

#include "host/event_loop.h"
#include "host/modem/hayes_modem.h"

namespace host {

class PhoneCall {
 public:
  explicit PhoneCall(EventLoop& loop);

  void dial(const std::string& number);
  void hang_up();
  // Connected now (the modem's answers taken in first).
  bool online();
  // The call's bytes; nothing while not connected.
  size_t read(uint8_t* buffer, size_t max);
  size_t write_room();
  size_t write(const uint8_t* bytes, size_t count);
  void set_rts(bool rts);
  void set_format(const pc::LineFormat& format) { modem_.set_format(format); }
  std::string failure() const { return modem_.call_failure(); }

  static constexpr size_t kMaxAnswer = 256;

 private:
  void take_answers();

  HayesModem modem_;
  bool calling_ = false;
  bool online_ = false;
  bool rts_ = true;
  std::string answer_;
};

}  // namespace host
