// The telnet protocol as a BBS client speaks it, shared by the telnet:
// backend and the built-in modem: IAC escaping, option negotiation (BINARY
// both ways and SUPPRESS-GO-AHEAD agreed, the server's ECHO accepted, the
// terminal type (RFC 1091) and window size (RFC 1073) given, every other
// option refused; RFC 1143 states so that no answer ever loops), and
// CR NUL / CR LF handling while a direction is not binary. The terminal
// type and the window are those pc::server_terminal_type and
// pc::server_rows give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;
constexpr uint8_t kTtypeIs = 0, kTtypeSend = 1;
}  // namespace telnet

class TelnetCodec {
 public:
  // The requests a client opens with (WILL/DO BINARY, DO SGA).
  std::string opening_requests();

  // Decodes wire bytes. Data goes to `data` (at most `data_room` bytes),
  // negotiation answers are appended to `replies`. Returns how many wire
  // bytes were consumed; it stops early when the data room is used up.
  size_t decode(const uint8_t* wire, size_t count, uint8_t* data, size_t data_room,
                size_t* data_count, std::string& replies);

  // Encodes data for the wire into `wire` (room `wire_room`); returns how
  // many data bytes were taken (each takes one or two wire bytes).
  size_t encode(const uint8_t* data, size_t count, uint8_t* wire, size_t wire_room,
                size_t* wire_count) const;

  // What is told later: the terminal type asked before the program knew it,
  // once it does, and the window size when the server asked for it and the
  // rows changed since the last report (a row-mode change); empty otherwise.
  std::string later_reports();

  bool sending_binary() const { return us_[telnet::kBinary] == State::kYes; }
  bool receiving_binary() const { return him_[telnet::kBinary] == State::kYes; }
  // One call of decode appends to `replies` at most kMaxReplyPerByte bytes
  // per wire byte it used, and kMaxReportBytes more: a terminal type or
  // window report may answer the last byte of a request alone.
  static constexpr size_t kMaxReplyPerByte = 3;
  static constexpr size_t kMaxReportBytes = 48;

 private:
  enum class State : uint8_t { kNo, kYes, kWantNo, kWantYes };
  void negotiate(uint8_t verb, uint8_t option, std::string& replies);
  void subnegotiation_byte(uint8_t byte);
  void subnegotiation_end(std::string& replies);
  void answer_terminal_type(std::string& replies);
  void report_window(std::string& replies);
  static bool we_accept_for_us(uint8_t option);
  static bool we_accept_for_him(uint8_t option);

  State us_[256] = {};   // options we perform (WILL)
  State him_[256] = {};  // options the server performs (DO)
  enum class Parse : uint8_t { kData, kIac, kVerb, kSub, kSubIac } parse_ = Parse::kData;
  uint8_t verb_ = 0;
  bool after_cr_ = false;
  // The option and first byte of the subnegotiation being received; the
  // rest is not kept.
  uint8_t sub_option_ = 0, sub_first_ = 0;
  uint8_t sub_length_ = 0;
  int reported_rows_ = 0;      // 0: no report sent yet
  bool type_pending_ = false;  // asked while the program did not know it
};

}  // namespace host
