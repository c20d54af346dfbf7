#include "host/net/telnet_codec.h"

#include <algorithm>
#include <cstring>

#include "pc/host_window.h"

namespace host {

using namespace telnet;

namespace {

std::string command(uint8_t verb, uint8_t option) {
  return std::string{char(kIac), char(verb), char(option)};
}

}  // namespace

bool TelnetCodec::we_accept_for_us(uint8_t option) {
  return option == kBinary || option == kSga || option == kTtype || option == kNaws;
}

// The server echoing is what every BBS does; refusing it makes some hosts
// fall silent while the user types.
bool TelnetCodec::we_accept_for_him(uint8_t option) {
  return option == kBinary || option == kSga || option == kEcho;
}

std::string TelnetCodec::opening_requests() {
  std::string out;
  auto ask = [&](State* states, uint8_t verb, uint8_t option) {
    if (states[option] != State::kNo) return;
    states[option] = State::kWantYes;
    out += command(verb, option);
  };
  ask(us_, kWill, kBinary);
  ask(him_, kDo, kBinary);
  ask(him_, kDo, kSga);
  return out;
}

void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::string& replies) {
  const bool about_him = verb == kWill || verb == kWont;
  const bool enable = verb == kWill || verb == kDo;
  State& state = about_him ? him_[option] : us_[option];
  const uint8_t yes = about_him ? kDo : kWill;
  const uint8_t no = about_him ? kDont : kWont;
  const bool acceptable = about_him ? we_accept_for_him(option) : we_accept_for_us(option);
  if (enable) {
    switch (state) {
      case State::kNo:
        if (acceptable) {
          state = State::kYes;
          replies += command(yes, option);
          if (!about_him && option == kNaws) report_window(replies);
        } else {
          replies += command(no, option);
        }
        break;
      case State::kYes:
        break;  // already so: not acknowledged
      case State::kWantNo:
        state = State::kNo;  // the peer ignored our refusal's order; stay off
        break;
      case State::kWantYes:
        state = State::kYes;
        if (!about_him && option == kNaws) report_window(replies);
        break;
    }
  } else {
    if (state == State::kYes) replies += command(no, option);
    state = State::kNo;
  }
}

namespace {
int window_rows() {
  return std::clamp(pc::server_rows(), 1, 255);
}
}  // namespace

void TelnetCodec::report_window(std::string& replies) {
  const int rows = window_rows();
  reported_rows_ = rows;
  replies += std::string{char(kIac), char(kSb), char(kNaws)};
  // Width and height as 16-bit values; a 255 byte is doubled as in data.
  for (const int value : {pc::kServerColumns, rows}) {
    for (const uint8_t byte : {uint8_t(value >> 8), uint8_t(value & 0xFF)}) {
      replies += char(byte);
      if (byte == kIac) replies += char(kIac);
    }
  }
  replies += std::string{char(kIac), char(kSe)};
}

std::string TelnetCodec::later_reports() {
  std::string report;
  if (type_pending_) answer_terminal_type(report);
  if (us_[kNaws] == State::kYes && window_rows() != reported_rows_) report_window(report);
  return report;
}

void TelnetCodec::subnegotiation_byte(uint8_t byte) {
  if (sub_length_ == 0)
    sub_option_ = byte;
  else if (sub_length_ == 1)
    sub_first_ = byte;
  if (sub_length_ < 2) ++sub_length_;
}

void TelnetCodec::subnegotiation_end(std::string& replies) {
  // SEND from a server we agreed to tell: the type of the running
  // emulation; anything else said in a subnegotiation needs no answer.
  if (sub_length_ < 2 || sub_option_ != kTtype || sub_first_ != kTtypeSend ||
      us_[kTtype] != State::kYes)
    return;
  answer_terminal_type(replies);
}

void TelnetCodec::answer_terminal_type(std::string& replies) {
  // The server may have taken its request back meanwhile.
  if (us_[kTtype] != State::kYes) {
    type_pending_ = false;
    return;
  }
  const char* type = pc::server_terminal_type();
  type_pending_ = !type;
  if (type_pending_) return;
  std::string name = type;
  name.resize(std::min<size_t>(name.size(), pc::kServerTerminalTypeMax));
  replies += std::string{char(kIac), char(kSb), char(kTtype), char(kTtypeIs)};
  for (const char c : name)
    if (static_cast<uint8_t>(c) != kIac) replies += c;
  replies += std::string{char(kIac), char(kSe)};
}

size_t TelnetCodec::decode(const uint8_t* wire, size_t count, uint8_t* data, size_t data_room,
                           size_t* data_count, std::string& replies) {
  size_t used = 0, produced = 0;
  while (used < count && produced < data_room) {
    if (parse_ == Parse::kData && !after_cr_) {
      // Plain text goes through as it is: only IAC and CR need a look.
      const size_t limit = std::min(count - used, data_room - produced);
      size_t run = 0;
      while (run < limit && wire[used + run] != kIac && wire[used + run] != '\r') ++run;
      std::memcpy(data + produced, wire + used, run);
      used += run;
      produced += run;
      if (used == count || produced == data_room) break;
    }
    const uint8_t byte = wire[used++];
    switch (parse_) {
      case Parse::kData:
        if (byte == kIac) {
          parse_ = Parse::kIac;
          break;
        }
        // Not binary: CR is sent as CR NUL (the NUL is dropped) or CR LF.
        if (!(after_cr_ && byte == 0 && !receiving_binary())) data[produced++] = byte;
        after_cr_ = byte == '\r';
        break;
      case Parse::kIac:
        parse_ = Parse::kData;
        after_cr_ = false;
        if (byte == kIac) {
          data[produced++] = kIac;
        } else if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
          parse_ = Parse::kVerb;
        } else if (byte == kSb) {
          parse_ = Parse::kSub;
          sub_length_ = 0;
        }  // NOP, GA, AYT, data mark...: nothing to do
        break;
      case Parse::kVerb:
        negotiate(verb_, byte, replies);
        parse_ = Parse::kData;
        break;
      case Parse::kSub:
        if (byte == kIac)
          parse_ = Parse::kSubIac;
        else
          subnegotiation_byte(byte);
        break;
      case Parse::kSubIac:
        if (byte == kSe) {
          parse_ = Parse::kData;
          subnegotiation_end(replies);
        } else {
          // IAC IAC stands for a 255 of the subnegotiation.
          if (byte == kIac) subnegotiation_byte(byte);
          parse_ = Parse::kSub;
        }
        break;
    }
  }
  *data_count = produced;
  return used;
}

size_t TelnetCodec::encode(const uint8_t* data, size_t count, uint8_t* wire, size_t wire_room,
                           size_t* wire_count) const {
  const bool binary = sending_binary();
  size_t taken = 0, written = 0;
  while (taken < count) {
    const uint8_t byte = data[taken];
    const bool doubled = byte == kIac || (byte == '\r' && !binary);
    if (written + (doubled ? 2 : 1) > wire_room) break;
    wire[written++] = byte;
    if (byte == kIac)
      wire[written++] = kIac;
    else if (doubled)
      wire[written++] = 0;  // bare CR on a non-binary line
    ++taken;
  }
  *wire_count = written;
  return taken;
}

}  // namespace host
