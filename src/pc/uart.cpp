#include "pc/uart.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {
namespace {

enum Register : uint16_t {
  kData = 0,
  kIer = 1,
  kIir = 2,
  kLcr = 3,
  kMcr = 4,
  kLsr = 5,
  kMsr = 6,
  kScr = 7
};

constexpr uint8_t kLcrDivisorLatch = 0x80;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kIerReceive = 0x01;
constexpr uint8_t kIerTransmit = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;
constexpr uint8_t kIirNone = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceive = 0x04;
constexpr uint8_t kIirTransmit = 0x02;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrThre = 0x20;
constexpr uint8_t kLineErrorBits = kLineOverrun | kLineParityError | kLineFramingError | kLineBreak;
constexpr uint8_t kLsrTemt = 0x40;
// MSR lines; each has its delta bit four places below.
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRi = 0x40;
constexpr uint8_t kMsrDcd = 0x80;
constexpr uint16_t kPowerOnDivisor = 96;  // 1200 bauds

bool same_format(const LineFormat& a, const LineFormat& b) {
  return a.baud == b.baud && a.data_bits == b.data_bits && a.parity == b.parity &&
         a.stop_bits == b.stop_bits;
}

uint8_t msr_lines_of(const ModemInputs& in) {
  return static_cast<uint8_t>((in.cts ? kMsrCts : 0) | (in.dsr ? kMsrDsr : 0) |
                              (in.ri ? kMsrRi : 0) | (in.dcd ? kMsrDcd : 0));
}

LineFormat format_of(uint16_t divisor, uint8_t lcr) {
  LineFormat format;
  format.baud = uart_baud_of_divisor(divisor);
  format.data_bits = static_cast<uint8_t>(5 + (lcr & 0x03));
  format.stop_bits = (lcr & 0x04) ? 2 : 1;
  if ((lcr & 0x08) == 0) {
    format.parity = 0;
  } else if ((lcr & 0x20) == 0) {
    format.parity = (lcr & 0x10) ? 2 : 1;  // even : odd
  } else {
    format.parity = (lcr & 0x10) ? 4 : 3;  // space : mark
  }
  return format;
}

}  // namespace

uint32_t uart_baud_of_divisor(uint16_t divisor) {
  if (divisor == kHighSpeedDivisor230400) return 230400;
  if (divisor == kHighSpeedDivisor460800) return 460800;
  return divisor == 0 ? 0 : 115200u / divisor;
}

uint16_t uart_divisor_for(uint32_t baud) {
  if (baud == 0) return 0;
  if (baud >= 460800) return kHighSpeedDivisor460800;
  if (baud >= 230400) return kHighSpeedDivisor230400;
  const uint32_t divisor = 115200u / baud;
  if (divisor == 0) return 1;
  return divisor > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(divisor);
}

void Uart8250::map_at(uint16_t base, int irq) {
  if (mapped_) io_unmap(base_, 8, this);
  base_ = base;
  irq_ = irq;
  mapped_ = backend_ != nullptr;
  if (mapped_) io_map(base_, 8, this);
}

void Uart8250::clear_wire() {
  wire_first_ = 0;
  wire_count_ = 0;
  if (wire_errors_waiting_ == 0) return;
  for (uint8_t& errors : wire_errors_) errors = 0;
  wire_errors_waiting_ = 0;
}

void Uart8250::attach(LineBackend* backend) {
  backend_ = backend;
  pace_.set(0, 0);
  pace_holding_ = false;
  clear_wire();
  data_ready_ = false;
  thr_full_ = false;
  msr_deltas_ = 0;
  msr_lines_ = backend_ != nullptr ? msr_lines_of(backend_->modem_inputs()) : 0;
  backend_may_have_more_ = backend_ != nullptr;
  map_at(base_, irq_);
  if (backend_ != nullptr) {
    format_sent_ = false;
    outputs_sent_ = false;
    push_format();
    push_modem_outputs();
    sent_break_ = (lcr_ & kLcrBreak) != 0;
    if (sent_break_) backend_->set_break(true);
  }
  update_irq();
}

void Uart8250::reset() {
  rbr_ = 0;
  data_ready_ = false;
  clear_wire();
  thr_ = 0;
  thr_full_ = false;
  thre_pending_ = false;
  ier_ = 0;
  lcr_ = 0x03;
  mcr_ = 0;
  line_errors_ = 0;
  msr_deltas_ = 0;
  scr_ = 0;
  divisor_ = kPowerOnDivisor;
  output_was_active_ = false;
  handler_depth_ = 0;
  touched_ = false;
  attach(backend_);
}

uint8_t Uart8250::interrupt_identification() const {
  if ((ier_ & kIerLineStatus) && line_errors_ != 0) return kIirLineStatus;
  if ((ier_ & kIerReceive) && data_ready_) return kIirReceive;
  if ((ier_ & kIerTransmit) && thre_pending_) return kIirTransmit;
  if ((ier_ & kIerModemStatus) && msr_deltas_ != 0) return kIirModemStatus;
  return kIirNone;
}

bool Uart8250::output_active() const {
  return backend_ != nullptr && (mcr_ & kMcrOut2) && interrupt_identification() != kIirNone;
}

// A request goes to the controller when this chip's own gated output
// rises. Inside a handler of the line the request waits for the handler's
// return (see handler_returned), where a condition still pending asks again.
void Uart8250::update_irq() {
  const bool active = output_active();
  if (active && !output_was_active_) {
    if (handler_depth_ > 0) {
      touched_ = true;
    } else {
      irq_request(irq_);
    }
  }
  output_was_active_ = active;
}

void Uart8250::handler_starting() {
  if (handler_depth_++ == 0) touched_ = false;
}

void Uart8250::handler_returned() {
  if (handler_depth_ == 0) return;
  if (--handler_depth_ > 0) return;
  if (touched_ && output_active()) irq_request(irq_);
  touched_ = false;
}

void Uart8250::load_receiver() {
  if (wire_count_ == 0) {
    data_ready_ = false;
    return;
  }
  rbr_ = wire_[wire_first_];
  if (wire_errors_waiting_ > 0 && wire_errors_[wire_first_] != 0) {
    // Taken into the line status as the byte reaches the receiver buffer.
    line_errors_ |= wire_errors_[wire_first_];
    wire_errors_[wire_first_] = 0;
    --wire_errors_waiting_;
  }
  wire_first_ = (wire_first_ + 1) % kWireBufferSize;
  --wire_count_;
  data_ready_ = true;
}

void Uart8250::transmit_holding() {
  if (!thr_full_ || backend_ == nullptr) return;
  if (backend_->write_room() == 0 || backend_->write(&thr_, 1) != 1) return;
  thr_full_ = false;
  thre_pending_ = true;
}

void Uart8250::push_format() {
  if (backend_ == nullptr || divisor_ == 0) return;  // a zero divisor stops the chip's clock
  const LineFormat format = format_of(divisor_, lcr_);
  if (format_sent_ && same_format(format, sent_format_)) return;
  sent_format_ = format;
  format_sent_ = true;
  backend_->set_format(format);
}

void Uart8250::push_modem_outputs() {
  if (backend_ == nullptr) return;
  const bool dtr = (mcr_ & kMcrDtr) != 0;
  const bool rts = (mcr_ & kMcrRts) != 0;
  if (outputs_sent_ && dtr == sent_dtr_ && rts == sent_rts_) return;
  // A backend that held its bytes back while RTS was off may hold them
  // still: the next wait must fetch them rather than sleep.
  if (rts && !sent_rts_) backend_may_have_more_ = true;
  sent_dtr_ = dtr;
  sent_rts_ = rts;
  outputs_sent_ = true;
  backend_->set_modem_outputs(dtr, rts);
}

void Uart8250::refresh_modem_inputs() {
  const uint8_t now = msr_lines_of(backend_->modem_inputs());
  // CTS, DSR and DCD report any change, RI only its trailing edge.
  const uint8_t changed = static_cast<uint8_t>((msr_lines_ ^ now) & (kMsrCts | kMsrDsr | kMsrDcd));
  const uint8_t ri_fell = static_cast<uint8_t>(msr_lines_ & ~now & kMsrRi);
  msr_deltas_ |= static_cast<uint8_t>((changed | ri_fell) >> 4);
  // A pace the server asked for ends with its call.
  if ((msr_lines_ & ~now & kMsrDcd) != 0 && pace_.active()) set_receive_pace(0);
  msr_lines_ = now;
}

void Uart8250::set_receive_pace(uint32_t baud) {
  // Bytes the pace held back are fetched at the next wait.
  if (pace_holding_) backend_may_have_more_ = true;
  pace_.set(baud, now_us());
  pace_holding_ = false;
}

bool Uart8250::paced_byte_due(uint64_t& at_us) const {
  if (!pace_holding_) return false;
  at_us = pace_.next_due_us();
  return true;
}

void Uart8250::service() {
  if (backend_ == nullptr) return;
  transmit_holding();
  refresh_modem_inputs();
  const size_t space = kWireBufferSize - wire_count_;
  const size_t room = pace_.active() ? pace_.allowed(space, now_us()) : space;
  pace_holding_ = pace_.active() && room < space;
  if (room > 0) {
    uint8_t incoming[kWireBufferSize];
    const size_t got = std::min(backend_->read(incoming, room), room);
    pace_.took(got);
    // The backend ran dry before the pace did: nothing is held back.
    if (got < room) pace_holding_ = false;
    const size_t end = (wire_first_ + wire_count_) % kWireBufferSize;
    const size_t first = std::min(got, kWireBufferSize - end);
    std::memcpy(wire_ + end, incoming, first);
    std::memcpy(wire_, incoming + first, got - first);
    wire_count_ += got;
    const uint8_t errors = got > 0 ? backend_->last_byte_errors() & kLineErrorBits : 0;
    if (errors != 0) {
      wire_errors_[(wire_first_ + wire_count_ - 1) % kWireBufferSize] = errors;
      ++wire_errors_waiting_;
    }
    // A backend with line conditions ends a read at each: more may follow.
    backend_may_have_more_ = (got >= room && !pace_holding_) || errors != 0;
  }
  if (!data_ready_) load_receiver();
  update_irq();
}

bool Uart8250::wants_input() const {
  return backend_ != nullptr && backend_may_have_more_ && wire_count_ < kWireBufferSize;
}

size_t Uart8250::pending_receive() const {
  return wire_count_ + (data_ready_ ? 1 : 0);
}

uint8_t Uart8250::read_receiver() {
  const uint8_t value = rbr_;
  // The next byte on the wire is there at once: a handler draining
  // "while data ready" takes a whole burst in one interrupt.
  const bool was_ready = data_ready_;
  const uint8_t errors_before = line_errors_;
  load_receiver();
  // Otherwise the output cannot have changed.
  if (data_ready_ != was_ready || line_errors_ != errors_before) update_irq();
  return value;
}

uint8_t Uart8250::read_line_status() {
  const uint8_t value = static_cast<uint8_t>((data_ready_ ? kLsrDataReady : 0) | line_errors_ |
                                             (thr_full_ ? 0 : kLsrThre | kLsrTemt));
  if (line_errors_ != 0) {
    line_errors_ = 0;
    update_irq();
  }
  return value;
}

void Uart8250::write_holding(uint8_t value) {
  thr_ = value;
  thr_full_ = true;
  thre_pending_ = false;
  update_irq();  // the write drops the THRE request before it can rise again
  // A backend without room keeps THRE clear; service() retries.
  transmit_holding();
}

// Received bytes while no line condition is anywhere: what pairs of LSR
// and RBR reads would give. The receiver buffer's byte comes first, then
// wire bytes as each read would have moved them up; the last pair's load
// leaves the receiver buffer as those reads would.
size_t Uart8250::read_clean_run(uint8_t* out, size_t max) {
  const size_t take = max < wire_count_ + 1 ? max : wire_count_ + 1;
  out[0] = rbr_;
  const size_t from_wire = take - 1;
  const size_t first = std::min(from_wire, kWireBufferSize - wire_first_);
  std::memcpy(out + 1, wire_ + wire_first_, first);
  std::memcpy(out + 1 + first, wire_, from_wire - first);
  wire_first_ = (wire_first_ + from_wire) % kWireBufferSize;
  wire_count_ -= from_wire;
  rbr_ = out[take - 1];  // an empty receiver still shows the last byte read
  load_receiver();
  if (!data_ready_) update_irq();
  return take;
}

size_t Uart8250::io_read_while_ready(uint16_t status_port, uint8_t ready_mask, uint16_t data_port,
                                     uint8_t* out, size_t max) {
  const bool latch = (lcr_ & kLcrDivisorLatch) != 0;
  if (latch || ready_mask != kLsrDataReady || status_port != base_ + kLsr || data_port != base_)
    return IoHandler::io_read_while_ready(status_port, ready_mask, data_port, out, max);
  if (handler_depth_ > 0) touched_ = true;
  size_t n = 0;
  while (n < max) {
    if (data_ready_ && line_errors_ == 0 && wire_errors_waiting_ == 0) {
      n += read_clean_run(out + n, max - n);
      continue;
    }
    if ((read_line_status() & kLsrDataReady) == 0) return n;
    out[n++] = read_receiver();
  }
  return n;
}

// Each byte written while the backend has room leaves the holding register
// at once, THRE set again: all but the last go to the backend together, the
// last through the register, which leaves the state a byte-by-byte loop ends in.
size_t Uart8250::io_write_while_ready(uint16_t status_port, uint8_t ready_mask, uint16_t data_port,
                                      const uint8_t* bytes, size_t count) {
  const bool latch = (lcr_ & kLcrDivisorLatch) != 0;
  if (latch || ready_mask != kLsrThre || status_port != base_ + kLsr || data_port != base_ ||
      backend_ == nullptr)
    return IoHandler::io_write_while_ready(status_port, ready_mask, data_port, bytes, count);
  if (handler_depth_ > 0) touched_ = true;
  size_t n = 0;
  while (n < count) {
    if ((read_line_status() & kLsrThre) == 0) return n;
    const size_t room = backend_->write_room();
    if (count - n > 1 && room > 1) {
      const size_t run = std::min(count - n - 1, room - 1);
      // A backend may take fewer than it said it had room for: the next
      // byte then waits in the holding register, which ends the run.
      n += backend_->write(bytes + n, run);
    }
    write_holding(bytes[n++]);
  }
  return n;
}

uint8_t Uart8250::read_modem_status() {
  const uint8_t value = static_cast<uint8_t>(msr_deltas_ | msr_lines_);
  if (msr_deltas_ != 0) {
    msr_deltas_ = 0;
    update_irq();
  }
  return value;
}

// The modem lines move only at service points, never while bytes are
// written: the first modem status read stands for all the others of the
// loop, which find the same lines and no change left to clear.
size_t Uart8250::io_write_while_gated(uint16_t status_port, uint8_t ready_mask, uint16_t gate_port,
                                      uint8_t gate_mask, uint16_t data_port, const uint8_t* bytes,
                                      size_t count) {
  const bool latch = (lcr_ & kLcrDivisorLatch) != 0;
  if (latch || ready_mask != kLsrThre || status_port != base_ + kLsr || gate_port != base_ + kMsr ||
      data_port != base_ || backend_ == nullptr)
    return IoHandler::io_write_while_gated(status_port, ready_mask, gate_port, gate_mask, data_port,
                                           bytes, count);
  if (count == 0) return 0;
  if (handler_depth_ > 0) touched_ = true;
  if ((read_line_status() & kLsrThre) == 0) return 0;
  if ((read_modem_status() & gate_mask) == 0) return 0;
  return io_write_while_ready(status_port, ready_mask, data_port, bytes, count);
}

uint8_t Uart8250::io_read(uint16_t port) {
  if (handler_depth_ > 0) touched_ = true;
  const bool latch = (lcr_ & kLcrDivisorLatch) != 0;
  const uint16_t reg = static_cast<uint16_t>(port - base_);
  // A handler reads these two for every byte: tested before the others.
  if (reg == kLsr) return read_line_status();
  if (reg == kData && !latch) return read_receiver();
  uint8_t value = 0xFF;
  switch (reg) {
    case kData:
      return static_cast<uint8_t>(divisor_);
    case kIer:
      return latch ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kIir:
      value = interrupt_identification();
      if (value != kIirTransmit) return value;  // status reads change nothing
      thre_pending_ = false;
      break;
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kMsr:
      return read_modem_status();
    case kScr:
      return scr_;
    default:
      return 0xFF;
  }
  update_irq();
  return value;
}

void Uart8250::io_write(uint16_t port, uint8_t value) {
  if (handler_depth_ > 0) touched_ = true;
  const bool latch = (lcr_ & kLcrDivisorLatch) != 0;
  switch (static_cast<uint16_t>(port - base_)) {
    case kData:
      if (latch) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        return;
      }
      write_holding(value);
      break;
    case kIer:
      if (latch) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | value << 8);
        return;
      }
      ier_ = value & 0x0F;
      if ((ier_ & kIerTransmit) && !thr_full_) thre_pending_ = true;
      break;
    case kIir:
      return;  // FIFO control: this chip has none
    case kLcr: {
      const bool break_on = (value & kLcrBreak) != 0;
      lcr_ = value;
      if (backend_ != nullptr && break_on != sent_break_) {
        sent_break_ = break_on;
        backend_->set_break(break_on);
      }
      if ((value & kLcrDivisorLatch) == 0) push_format();
      return;
    }
    case kMcr:
      // A driver that rewrites MCR for every byte it takes mostly changes
      // nothing: no line and no output can move then.
      if (mcr_ == (value & 0x1F)) return;
      mcr_ = value & 0x1F;
      push_modem_outputs();
      break;
    case kScr:
      scr_ = value;
      return;
    default:
      return;  // LSR and MSR are read-only
  }
  update_irq();
}

namespace {

Uart8250* g_uarts = nullptr;

void on_handler_starting(int irq) {
  for (int n = 1; n <= 4; ++n)
    if (g_uarts[n].irq() == irq) g_uarts[n].handler_starting();
}

void on_handler_returned(int irq) {
  for (int n = 1; n <= 4; ++n)
    if (g_uarts[n].irq() == irq) g_uarts[n].handler_returned();
}

Uart8250* uarts() {
  static Uart8250 table[5];  // [0] stands in for any invalid number, never mapped
  if (g_uarts == nullptr) {
    g_uarts = table;
    table[1].map_at(0x3F8, 4);
    table[2].map_at(0x2F8, 3);
    table[3].map_at(0x3E8, 4);
    table[4].map_at(0x2E8, 3);
    table[0].map_at(0, -1);
    set_irq_handler_hooks(on_handler_starting, on_handler_returned);
  }
  return g_uarts;
}

}  // namespace

Uart8250& uart(int com_number) {
  Uart8250* table = uarts();
  return (com_number >= 1 && com_number <= 4) ? table[com_number] : table[0];
}

void service_uarts() {
  Uart8250* table = uarts();
  for (int n = 1; n <= 4; ++n) table[n].service();
}

bool uarts_want_input() {
  Uart8250* table = uarts();
  for (int n = 1; n <= 4; ++n)
    if (table[n].wants_input()) return true;
  return false;
}

bool uarts_paced_byte_due(uint64_t& at_us) {
  Uart8250* table = uarts();
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    uint64_t at = 0;
    if (!table[n].paced_byte_due(at)) continue;
    at_us = any ? std::min(at_us, at) : at;
    any = true;
  }
  return any;
}

}  // namespace pc
