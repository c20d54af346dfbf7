// modem: the built-in Hayes-compatible modem that every port without a
// ZOKA_COMn has. AT commands with result words and S-registers, "+++" with
// its guard times, and ATD to a host[:port] or a phonebook number over TCP
// with telnet negotiated; carrier while connected.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/event_loop.h"
#include "host/line/byte_ring.h"
#include "host/line/call_line.h"
#include "host/line/fd_stream.h"
#include "host/modem/hayes_parser.h"
#include "host/modem/hayes_profile.h"
#include "host/modem/hayes_results.h"
#include "host/net/tcp_connector.h"
#include "host/net/telnet_codec.h"
#include "pc/line_backend.h"

namespace host {

class HayesModem final : public pc::LineBackend {
 public:
  enum class State { kCommand, kDialing, kOnline, kOnlineCommand };

  explicit HayesModem(EventLoop& loop);
  ~HayesModem() override;

  size_t read(uint8_t* buffer, size_t max) override;
  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  pc::ModemInputs modem_inputs() override;
  void set_modem_outputs(bool dtr, bool rts) override;
  void set_format(const pc::LineFormat& format) override { baud_ = format.baud; }
  void set_break(bool on) override {}
  std::string describe() const override { return "modem"; }
  std::string call_failure() const override { return call_failure_; }
  // Online: the character set of the call (the phonebook entry's, else the
  // one chosen for the modem, else UTF-8 for ssh: and CP437 for the rest).
  pc::LineCharset text_charset() const override {
    return state_ == State::kOnline || state_ == State::kOnlineCommand ? call_charset_
                                                                       : text_charset_;
  }
  // A set chosen for this line (ZOKA_CHARSET, the line value's suffix),
  // which every call takes unless its phonebook entry names one.
  void choose_charset(std::optional<pc::LineCharset> charset) { chosen_charset_ = charset; }
  int call_emulation() const override {
    return state_ == State::kOnline || state_ == State::kOnlineCommand ? call_emulation_ : -1;
  }

  State state() const { return state_; }
  const HayesProfile& profile() const { return profile_; }

  // Room kept in the result ring for the output of one command line.
  static constexpr size_t kLineOutputReserve = 2048;

 private:
  void command_byte(uint8_t byte);
  void run_line(const std::string& line);
  // false: ERROR. `stop`: the rest of the line is not run (D, O, Z, A).
  bool run_command(const HayesCommand& command, bool* stop, bool* answered);
  bool run_ampersand(const HayesCommand& command);
  void dial(const std::string& text);
  void dial_done(const std::string& target, ConnectResult result);
  void dial_failed(HayesResult result, std::string reason);
  void dial_line(const std::string& target);
  void line_call_done(const std::string& target, const CallOutcome& outcome);
  void watch_line_carrier();
  void set_line_reading(bool on);
  void online_byte(uint8_t byte, uint64_t now_us);
  void escape_to_command_mode();
  void dtr_dropped();
  void remote_hung_up();
  void end_connection(bool report);
  void hang_up();
  void cancel_timer(EventLoop::Id& timer);
  void respond(HayesResult result);
  void say(const std::string& text);

  EventLoop& loop_;
  LoopNudge nudge_;
  ByteRing to_dte_;
  FdStream stream_;
  TelnetCodec codec_;
  TcpConnector connector_;
  // An ssh: or ws:// call, dialed or online, in place of stream_.
  std::unique_ptr<CallLine> call_line_;
  HayesLineReader reader_;
  HayesProfile profile_ = HayesProfile::factory();
  HayesProfile stored_ = HayesProfile::factory();
  State state_ = State::kCommand;
  uint32_t baud_ = 1200;
  bool dtr_ = false;
  bool rts_ = true;
  bool outputs_known_ = false;
  std::string last_line_;
  unsigned last_register_ = 0;
  EventLoop::Id dial_timer_ = 0;
  EventLoop::Id escape_timer_ = 0;
  int plus_count_ = 0;
  uint64_t last_data_us_ = 0;
  uint64_t last_plus_us_ = 0;
  bool any_data_ = false;
  bool draining_ = false;
  std::string call_failure_;
  std::optional<pc::LineCharset> chosen_charset_;
  pc::LineCharset call_charset_ = pc::LineCharset::kCp437;
  int call_emulation_ = -1;
  // Dials made of each phonebook number, for entries that answer
  // differently from one dial to the next.
  std::map<std::string, unsigned> dial_counts_;
};

}  // namespace host
