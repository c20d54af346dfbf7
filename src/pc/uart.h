// Model of an 8250/16450 UART (FIFO off) as the program sees it through
// eight I/O ports: RBR/THR/DLL, IER/DLM, IIR (FCR writes ignored), LCR, MCR,
// LSR, MSR, SCR. Interrupt identification follows the chip's priorities
// (line status, received data, THR empty, modem status); OUT2 gates the
// IRQ output; enabling the THRE interrupt with an empty holding register
// raises it at once. The wire side is a LineBackend.
#pragma once
#include <cstdint>

#include "pc/io_bus.h"
#include "pc/line_backend.h"

namespace pc {

class Uart8250 : public IoHandler {
 public:
  // Places the eight registers at base..base+7 and the output on `irq`.
  void map_at(uint16_t base, int irq);
  uint16_t base() const { return base_; }
  int irq() const { return irq_; }

  // The wire. nullptr: nothing attached (no carrier, no CTS, bytes sent
  // are lost).
  void attach(LineBackend* backend);
  LineBackend* backend() const { return backend_; }

  uint8_t io_read(uint16_t port) override;
  void io_write(uint16_t port, uint8_t value) override;

  // Exchanges bytes and modem lines with the backend; raises the IRQ.
  void service();

 private:
  uint16_t base_ = 0;
  int irq_ = 0;
  LineBackend* backend_ = nullptr;
  // The register model is private to uart.cpp's implementation.
  struct State;
  State* state_ = nullptr;
};

// The four models COM1..COM4 (index 1..4), mapped at 3F8h/IRQ4, 2F8h/IRQ3,
// 3E8h/IRQ4, 2E8h/IRQ3 unless moved with Uart8250::map_at.
Uart8250& uart(int com_number);

// Services every UART. Called at service points.
void service_uarts();

}  // namespace pc
