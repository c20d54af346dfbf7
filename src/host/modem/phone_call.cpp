#include "host/modem/phone_call.h"

namespace host {

PhoneCall::PhoneCall(EventLoop& loop) : modem_(loop) {
  modem_.set_modem_outputs(true, true);
}

void PhoneCall::dial(const std::string& number) {
  hang_up();
  answer_.clear();
  calling_ = true;
  // No echo, words, every result told apart, and no time-out of the
  // modem's own: the device waits for the carrier as long as it likes.
  const std::string line = "ATE0V1X4S7=0DT" + number + "\r";
  modem_.write(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

void PhoneCall::hang_up() {
  calling_ = online_ = false;
  if (modem_.state() == HayesModem::State::kCommand) return;
  modem_.set_modem_outputs(false, rts_);  // the modem hangs up on DTR
  modem_.set_modem_outputs(true, rts_);
  uint8_t discard[64];
  while (modem_.read(discard, sizeof discard) > 0) {
  }
}

void PhoneCall::take_answers() {
  uint8_t buffer[64];
  size_t n;
  while (calling_ && (n = modem_.read(buffer, sizeof buffer)) > 0) {
    answer_.append(reinterpret_cast<const char*>(buffer), n);
    const size_t connect = answer_.find("CONNECT");
    if (connect != std::string::npos && answer_.find('\n', connect) != std::string::npos) {
      calling_ = false;
      online_ = true;
      return;  // what follows is the call's
    }
    for (const char* failed : {"BUSY", "NO ", "ERROR", "VOICE"}) {
      if (answer_.find(failed) != std::string::npos) calling_ = false;
    }
    if (answer_.size() > kMaxAnswer) answer_.erase(0, answer_.size() - kMaxAnswer);
  }
}

bool PhoneCall::online() {
  take_answers();
  if (online_ && !modem_.modem_inputs().dcd) online_ = false;
  return online_;
}

size_t PhoneCall::read(uint8_t* buffer, size_t max) {
  if (online()) return modem_.read(buffer, max);
  if (!calling_) {
    uint8_t discard[64];
    while (modem_.read(discard, sizeof discard) > 0) {
    }
  }
  return 0;
}

size_t PhoneCall::write_room() {
  return online_ ? modem_.write_room() : 0;
}

size_t PhoneCall::write(const uint8_t* bytes, size_t count) {
  return online_ ? modem_.write(bytes, count) : 0;
}

void PhoneCall::set_rts(bool rts) {
  rts_ = rts;
  modem_.set_modem_outputs(true, rts);  // RTS off holds the remote back
}

}  // namespace host
