// Model of an 8250/16450 UART (FIFO off) as the program sees it through
// eight I/O ports: RBR/THR/DLL, IER/DLM, IIR (FCR writes ignored), LCR, MCR,
// LSR, MSR, SCR. Interrupt identification follows the chip's priorities
// (line status, received data, THR empty, modem status); OUT2 gates the
// IRQ output; enabling the THRE interrupt with an empty holding register
// raises it at once. The wire side is a LineBackend. How requests reach
// the interrupt controller is written down in docs/emulated-pc.md.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/io_bus.h"
#include "pc/line_backend.h"
#include "pc/receive_pace.h"

namespace pc {

// The divisor latch at the 1.8432 MHz clock gives 115200 / divisor bauds.
// Above 115200 the model follows the high-speed mode of Super I/O UARTs:
// the divisors 8002h and 8001h (bit 15 set, otherwise 3.5 bauds nobody
// asks for) select 230400 and 460800. docs/emulated-pc.md says more.
constexpr uint16_t kHighSpeedDivisor230400 = 0x8002;
constexpr uint16_t kHighSpeedDivisor460800 = 0x8001;
// The speed a divisor latch value gives (0 for 0: the clock stopped).
uint32_t uart_baud_of_divisor(uint16_t divisor);
// The divisor for `baud`: the nearest slower one the latch holds (0 for 0).
uint16_t uart_divisor_for(uint32_t baud);

class Uart8250 : public IoHandler {
 public:
  // Places the eight registers at base..base+7 and the output on `irq`.
  void map_at(uint16_t base, int irq);
  uint16_t base() const { return base_; }
  int irq() const { return irq_; }

  // The wire. With none attached (nullptr, or a backend that could not be
  // opened and so was never attached) the chip is absent: its eight ports
  // are not claimed and read FFh, as an empty ISA slot does.
  void attach(LineBackend* backend);
  LineBackend* backend() const { return backend_; }

  uint8_t io_read(uint16_t port) override;
  void io_write(uint16_t port, uint8_t value) override;
  // A driver's LSR/RBR loop ("while data ready, read RBR") and its LSR/THR
  // loop ("while THR empty, write THR"), answered without a register
  // access per byte: bytes come from the wire buffer and go to the backend
  // in runs, with the effects of the accesses they stand for.
  size_t io_read_while_ready(uint16_t status_port, uint8_t ready_mask, uint16_t data_port,
                             uint8_t* out, size_t max) override;
  size_t io_write_while_ready(uint16_t status_port, uint8_t ready_mask, uint16_t data_port,
                              const uint8_t* bytes, size_t count) override;
  // The THR loop of a driver that watches CTS in the modem status before
  // each byte.
  size_t io_write_while_gated(uint16_t status_port, uint8_t ready_mask, uint16_t gate_port,
                              uint8_t gate_mask, uint16_t data_port, const uint8_t* bytes,
                              size_t count) override;

  // Exchanges bytes and modem lines with the backend; raises the IRQ.
  void service();

  // The last read from the backend filled the wire buffer, so more may be
  // waiting there, and the buffer has room again.
  bool wants_input() const;

  // Interrupt controller hooks: a handler of this UART's line starts or
  // has returned.
  void handler_starting();
  void handler_returned();

  // Bytes received from the backend that the program has not read yet
  // (in the receiver buffer register and behind it).
  size_t pending_receive() const;

  // Received bytes reach the program at `baud` (0: as fast as the line
  // brings them) until it is set again or carrier drops.
  void set_receive_pace(uint32_t baud);
  uint32_t receive_pace() const { return pace_.baud(); }
  // Paced bytes wait in the backend: the time the next one is due.
  bool paced_byte_due(uint64_t& at_us) const;

  // Power-on register state (divisor 96 = 1200 bauds, 8N1, everything
  // else 0); keeps the backend and the mapping.
  void reset();

  // Received bytes the model holds between the backend and the receiver
  // buffer register; the backend keeps the rest.
  static constexpr size_t kWireBufferSize = 4096;

 private:
  uint8_t interrupt_identification() const;
  uint8_t read_receiver();
  size_t read_clean_run(uint8_t* out, size_t max);
  void write_holding(uint8_t value);
  uint8_t read_line_status();
  uint8_t read_modem_status();
  bool output_active() const;
  void update_irq();
  void load_receiver();
  void clear_wire();
  void transmit_holding();
  void push_format();
  void push_modem_outputs();
  void refresh_modem_inputs();

  // What every register access reads comes first, together in one cache
  // line; the wire buffer is last.
  uint16_t base_ = 0;
  int handler_depth_ = 0;  // handlers of this line running now
  bool touched_ = false;   // registers accessed by the running handler
  bool output_was_active_ = false;
  int irq_ = 0;
  bool mapped_ = false;
  LineBackend* backend_ = nullptr;

  uint8_t rbr_ = 0;
  bool data_ready_ = false;
  size_t wire_first_ = 0;
  size_t wire_count_ = 0;
  bool backend_may_have_more_ = false;

  uint8_t thr_ = 0;
  bool thr_full_ = false;
  bool thre_pending_ = false;

  uint8_t ier_ = 0;
  uint8_t lcr_ = 0x03;
  uint8_t mcr_ = 0;
  uint8_t line_errors_ = 0;  // LSR bits 1-4
  uint8_t msr_deltas_ = 0;   // MSR bits 0-3
  uint8_t msr_lines_ = 0;    // MSR bits 4-7: CTS, DSR, RI, DCD
  uint8_t scr_ = 0;
  uint16_t divisor_ = 96;

  LineFormat sent_format_{};
  bool format_sent_ = false;
  bool sent_dtr_ = false, sent_rts_ = false, outputs_sent_ = false;
  bool sent_break_ = false;

  size_t wire_errors_waiting_ = 0;  // bytes in the wire buffer with conditions

  ReceivePace pace_;
  bool pace_holding_ = false;  // the pace left bytes in the backend

  uint8_t wire_[kWireBufferSize] = {};
  // The line conditions of each byte of the wire buffer, kept at 0 for
  // bytes without any (only a serial device reports them).
  uint8_t wire_errors_[kWireBufferSize] = {};
};

// The four models COM1..COM4 (index 1..4), mapped at 3F8h/IRQ4, 2F8h/IRQ3,
// 3E8h/IRQ4, 2E8h/IRQ3 unless moved with Uart8250::map_at.
Uart8250& uart(int com_number);

// Services every UART. Called at service points.
void service_uarts();

// Some UART would take in bytes its backend may still hold (see
// Uart8250::wants_input): the next host pump must not block.
bool uarts_want_input();

// The earliest time a paced UART has a byte due (false: none waits).
bool uarts_paced_byte_due(uint64_t& at_us);

}  // namespace pc
