#include "host/modem/hayes_modem.h"

#include <cstdio>

#include "host/line/call_target.h"
#include "host/modem/dial_outcome.h"
#include "host/modem/phonebook.h"

namespace host {

namespace {

constexpr size_t kResultRingBytes = 8192;
constexpr uint64_t kGuardUnit_us = 20'000;  // S12 counts fiftieths of a second
constexpr size_t kMaxCountedNumbers = 64;
// ASCII only: it reaches the program as line bytes, on 7-bit lines too.
constexpr char kIdentity[] = "ZOKA modem compatible Hayes : telnet, tcp, ssh et WebSocket";

}  // namespace

HayesModem::HayesModem(EventLoop& loop)
    : loop_(loop), nudge_(loop), to_dte_(kResultRingBytes), stream_(loop), connector_(loop) {
  stream_.on_hangup([this] { remote_hung_up(); });
}

HayesModem::~HayesModem() {
  cancel_timer(dial_timer_);
  cancel_timer(escape_timer_);
}

void HayesModem::cancel_timer(EventLoop::Id& timer) {
  if (timer) loop_.cancel_timer(timer);
  timer = 0;
}

// ---- the program's side

size_t HayesModem::read(uint8_t* buffer, size_t max) {
  size_t n = to_dte_.pop(buffer, max);
  if (state_ == State::kOnline && n < max) {
    n += call_line_ ? call_line_->read(buffer + n, max - n) : stream_.read(buffer + n, max - n);
  }
  // The peer left: what it sent before comes first, then NO CARRIER.
  if (draining_ && stream_.available() == 0) end_connection(true);
  watch_line_carrier();
  return n;
}

size_t HayesModem::write_room() {
  if (state_ == State::kOnline) return call_line_ ? call_line_->write_room() : stream_.write_room();
  return to_dte_.room() >= kLineOutputReserve ? 1 : 0;
}

size_t HayesModem::write(const uint8_t* bytes, size_t count) {
  size_t taken = 0;
  while (taken < count) {
    const uint64_t now = loop_.now_us();
    if (state_ == State::kOnline) {
      const size_t sent =
          call_line_ ? call_line_->write(bytes + taken, 1) : stream_.write(bytes + taken, 1);
      if (sent == 0) break;
      online_byte(bytes[taken++], now);
    } else if (state_ == State::kDialing) {
      // Any key while dialing gives up the call, as on a real modem.
      connector_.cancel();
      call_line_.reset();
      cancel_timer(dial_timer_);
      state_ = State::kCommand;
      respond(HayesResult::kNoCarrier);
      ++taken;
    } else {
      command_byte(bytes[taken++]);
    }
    last_data_us_ = now;
    any_data_ = true;
  }
  return taken;
}

pc::ModemInputs HayesModem::modem_inputs() {
  watch_line_carrier();
  const bool connected = state_ == State::kOnline || state_ == State::kOnlineCommand;
  return {.dcd = connected || profile_.dcd_mode == 0, .cts = true, .dsr = true, .ri = false};
}

void HayesModem::set_modem_outputs(bool dtr, bool rts) {
  rts_ = rts;
  if (state_ == State::kOnline) set_line_reading(rts);  // RTS off: hold the remote back
  const bool dropped = outputs_known_ && dtr_ && !dtr;
  dtr_ = dtr;
  outputs_known_ = true;
  if (dropped) dtr_dropped();
}

void HayesModem::dtr_dropped() {
  switch (profile_.dtr_mode) {
    case 0:
      return;
    case 1:
      if (state_ == State::kOnline) escape_to_command_mode();
      return;
    case 3:
      hang_up();
      profile_ = stored_;
      return;
    default:
      if (state_ == State::kOnline || state_ == State::kOnlineCommand ||
          state_ == State::kDialing) {
        hang_up();
        respond(HayesResult::kNoCarrier);
      }
      return;
  }
}

// ---- results

void HayesModem::say(const std::string& text) {
  if (text.empty()) return;
  to_dte_.push(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  nudge_.nudge();  // a program waiting for the answer must wake up
}

void HayesModem::respond(HayesResult result) {
  say(hayes_result_text(result, profile_, baud_));
}

// ---- command mode

void HayesModem::command_byte(uint8_t byte) {
  if (profile_.echo) say(std::string(1, static_cast<char>(byte)));
  switch (reader_.feed(byte, profile_.s[kRegCarriageReturn], profile_.s[kRegBackspace])) {
    case HayesLineReader::Event::kNone:
      return;
    case HayesLineReader::Event::kOverflow:
      respond(HayesResult::kError);
      return;
    case HayesLineReader::Event::kRepeat:
      run_line(last_line_);
      return;
    case HayesLineReader::Event::kLine:
      last_line_ = reader_.line();
      run_line(last_line_);
      return;
  }
}

void HayesModem::run_line(const std::string& line) {
  const HayesParse parse = parse_hayes(line);
  bool stop = false, answered = false;
  for (const auto& command : parse.commands) {
    if (!run_command(command, &stop, &answered)) {
      respond(HayesResult::kError);
      return;
    }
    if (stop) break;
  }
  if (!parse.ok && !stop) {
    respond(HayesResult::kError);
    return;
  }
  if (!answered) respond(HayesResult::kOk);
}

bool HayesModem::run_command(const HayesCommand& command, bool* stop, bool* answered) {
  const unsigned n = command.number.value_or(0);
  if (command.prefix == '&') return run_ampersand(command);
  if (command.prefix != 0) return true;  // \N, %C, +MS...: accepted, nothing to do
  switch (command.letter) {
    case 'A':  // no call ever rings here
      respond(HayesResult::kNoCarrier);
      *stop = *answered = true;
      return true;
    case 'D':
      if (state_ != State::kCommand) return false;
      dial(command.text);
      *stop = *answered = true;
      return true;
    case 'E':
      if (n > 1) return false;
      profile_.echo = n == 1;
      return true;
    case 'H':
      if (n > 1) return false;
      if (n == 0) hang_up();
      return true;
    case 'I':
      say(std::string("\r\n") + kIdentity + "\r\n");
      return true;
    case 'O':
      *stop = *answered = true;
      if (state_ != State::kOnlineCommand) {
        respond(HayesResult::kNoCarrier);
        return true;
      }
      state_ = State::kOnline;
      set_line_reading(rts_);
      plus_count_ = 0;
      respond(HayesResult::kConnect);
      return true;
    case 'Q':
      if (n > 1) return false;
      profile_.quiet = n == 1;
      return true;
    case 'S': {
      const unsigned reg = command.number.value_or(last_register_);
      last_register_ = reg;
      if (command.value) {
        if (*command.value > 255) return false;
        profile_.s[reg] = static_cast<uint8_t>(*command.value);
      } else if (command.query) {
        char text[8];
        snprintf(text, sizeof text, "%03u", profile_.s[reg]);
        say(std::string("\r\n") + text + "\r\n");
      }
      return true;
    }
    case 'V':
      if (n > 1) return false;
      profile_.verbose = n == 1;
      return true;
    case 'X':
      if (n > 7) return false;
      profile_.x_level = static_cast<uint8_t>(n);
      return true;
    case 'Z':
      hang_up();
      profile_ = stored_;
      respond(HayesResult::kOk);
      *stop = *answered = true;
      return true;
    default:
      return true;  // B, L, M, R, T, P, W...: settings of a telephone line
  }
}

bool HayesModem::run_ampersand(const HayesCommand& command) {
  const unsigned n = command.number.value_or(0);
  switch (command.letter) {
    case 'C':
      if (n > 1) return false;
      profile_.dcd_mode = static_cast<uint8_t>(n);
      return true;
    case 'D':
      if (n > 3) return false;
      profile_.dtr_mode = static_cast<uint8_t>(n);
      return true;
    case 'F':
      profile_ = HayesProfile::factory();
      return true;
    case 'W':
      stored_ = profile_;
      return true;
    default:
      return true;  // &A3&B1&H1&K3&R2 and the like: flow control of a real modem
  }
}

// ---- dialing

void HayesModem::dial(const std::string& text) {
  call_failure_.clear();
  const std::string digits = phone_digits(clean_dial_string(text));
  if (dial_counts_.size() >= kMaxCountedNumbers) dial_counts_.clear();
  const unsigned attempt = digits.empty() ? 0 : dial_counts_[digits]++;
  const DialOutcome outcome = dial_outcome(text, read_phonebook(phonebook_path()), attempt);
  if (outcome.result) return dial_failed(*outcome.result, outcome.reason);
  const std::string target =
      outcome.line.empty() ? outcome.address->host + ":" + std::to_string(outcome.address->port)
                           : outcome.line;
  call_charset_ = outcome.charset.value_or(chosen_charset_.value_or(
      target.rfind("ssh:", 0) == 0 ? pc::LineCharset::kUtf8 : pc::LineCharset::kCp437));
  call_emulation_ = outcome.emulation;
  state_ = State::kDialing;
  if (outcome.line.empty()) {
    connector_.start(*outcome.address, [this, target](ConnectResult result) {
      dial_done(target, std::move(result));
    });
  } else {
    dial_line(target);
  }
  const unsigned wait_s = profile_.s[kRegCarrierWait_s];
  if (wait_s > 0 && state_ == State::kDialing) {
    dial_timer_ = loop_.add_timer_in(uint64_t{wait_s} * 1'000'000, [this, target, wait_s] {
      dial_timer_ = 0;
      connector_.cancel();
      call_line_.reset();
      state_ = State::kCommand;
      dial_failed(HayesResult::kNoAnswer,
                  target + ": pas de réponse en " + std::to_string(wait_s) + " s");
    });
  }
}

// The result word, then the reason on a line of its own, as the dialer's
// window shows it: a user typing ATD sees why too.
void HayesModem::dial_failed(HayesResult result, std::string reason) {
  call_failure_ = std::move(reason);
  respond(result);
  say(hayes_reason_text(call_failure_, profile_));
}

void HayesModem::dial_done(const std::string& target, ConnectResult result) {
  cancel_timer(dial_timer_);
  if (!result.ok()) {
    state_ = State::kCommand;
    dial_failed(
        result.failure == ConnectFailure::kRefused ? HayesResult::kBusy : HayesResult::kNoCarrier,
        target + ": " + result.message);
    return;
  }
  codec_ = TelnetCodec();
  stream_.open(result.fd, &codec_);
  stream_.write_raw(codec_.opening_requests());
  stream_.set_reading(rts_);
  state_ = State::kOnline;
  plus_count_ = 0;
  draining_ = false;
  respond(HayesResult::kConnect);
}

// An ssh: or ws:// line: its failures answer as a telnet dial's do. Nobody
// reached: the address and why, as for telnet. A server that failed a
// check or refused us: the line's reason alone (host key, certificate,
// authentication...), its essential words first, since a call-progress
// window shows only the start.
namespace {

bool reached_nobody(CallFailure failure) {
  return failure == CallFailure::kRefused || failure == CallFailure::kUnreachable ||
         failure == CallFailure::kNotFound;
}

}  // namespace

void HayesModem::dial_line(const std::string& target) {
  std::string error;
  // No password can be asked: the screen belongs to the program now.
  call_line_ = make_call_line(loop_, target, false, &error);
  if (!call_line_) {
    state_ = State::kCommand;
    return dial_failed(HayesResult::kNoCarrier, error);
  }
  call_line_->place_call(
      [this, target](const CallOutcome& outcome) { line_call_done(target, outcome); });
}

void HayesModem::line_call_done(const std::string& target, const CallOutcome& outcome) {
  cancel_timer(dial_timer_);
  if (!outcome.ok()) {
    call_line_.reset();
    state_ = State::kCommand;
    dial_failed(
        outcome.failure == CallFailure::kRefused ? HayesResult::kBusy : HayesResult::kNoCarrier,
        reached_nobody(outcome.failure) ? target + ": " + outcome.reason : outcome.reason);
    return;
  }
  call_line_->set_modem_outputs(true, rts_);
  state_ = State::kOnline;
  plus_count_ = 0;
  draining_ = false;
  respond(HayesResult::kConnect);
}

// A line call ends when its carrier does, after its last bytes were read.
void HayesModem::watch_line_carrier() {
  const bool connected = state_ == State::kOnline || state_ == State::kOnlineCommand;
  if (call_line_ && connected && !call_line_->modem_inputs().dcd) end_connection(true);
}

void HayesModem::set_line_reading(bool on) {
  if (call_line_) {
    call_line_->set_modem_outputs(true, on);
  } else {
    stream_.set_reading(on);
  }
}

// ---- online

void HayesModem::online_byte(uint8_t byte, uint64_t now_us) {
  const uint64_t guard_us = uint64_t{profile_.s[kRegGuardTime_fiftieths]} * kGuardUnit_us;
  const uint8_t escape = profile_.s[kRegEscapeChar];
  if (escape > 127 || byte != escape) {
    plus_count_ = 0;
    cancel_timer(escape_timer_);
    return;
  }
  // A first escape character needs a silence before it; the next two
  // must each follow within the guard time; then a silence after.
  const bool continues =
      plus_count_ > 0 && plus_count_ < 3 && (guard_us == 0 || now_us - last_plus_us_ < guard_us);
  if (continues) {
    ++plus_count_;
  } else if (!any_data_ || now_us - last_data_us_ >= guard_us) {
    plus_count_ = 1;
  } else {
    plus_count_ = 0;
  }
  last_plus_us_ = now_us;
  cancel_timer(escape_timer_);
  if (plus_count_ != 3) return;
  if (guard_us == 0) return escape_to_command_mode();
  escape_timer_ = loop_.add_timer(now_us + guard_us, [this] {
    escape_timer_ = 0;
    if (plus_count_ == 3 && state_ == State::kOnline) escape_to_command_mode();
  });
}

void HayesModem::escape_to_command_mode() {
  plus_count_ = 0;
  cancel_timer(escape_timer_);
  state_ = State::kOnlineCommand;
  set_line_reading(false);  // the remote waits in the kernel until ATO
  reader_.reset();
  respond(HayesResult::kOk);
}

void HayesModem::remote_hung_up() {
  if (state_ == State::kOnline && stream_.available() > 0) {
    draining_ = true;
    return;
  }
  end_connection(true);
}

void HayesModem::end_connection(bool report) {
  const bool was_connected = state_ == State::kOnline || state_ == State::kOnlineCommand;
  draining_ = false;
  plus_count_ = 0;
  cancel_timer(escape_timer_);
  stream_.close();
  call_line_.reset();
  state_ = State::kCommand;
  if (report && was_connected) respond(HayesResult::kNoCarrier);
}

void HayesModem::hang_up() {
  connector_.cancel();
  cancel_timer(dial_timer_);
  end_connection(false);
}

}  // namespace host
