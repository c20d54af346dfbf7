// Interrupt-driven driver for the 8250/16450 serial ports COM1..COM4.
#pragma once
#include <cstdint>

struct PortState {
  uint8_t vector;
  uint8_t irq_bit;
  uint8_t irq_enable_mask;
  uint8_t eoi;
  void (*handler)();
  void (*saved_vector)();
  uint32_t saved_speed;  // wide enough for 115200
  uint8_t saved_lcr, saved_ier, saved_mcr;
  uint8_t saved_pic_mask;
  uint8_t is_open;
  uint8_t flow_mode;
  uint8_t rts_control;
  uint16_t io_data, io_ier, io_iir, io_lcr, io_mcr, io_lsr, io_msr;
  uint8_t* tx_buffer;
  uint16_t tx_size, tx_tail, tx_head, tx_count;
  uint8_t* rx_buffer;
  uint16_t rx_size, rx_high, rx_tail, rx_head, rx_count;
};

extern PortState port_table[5];  // index 1..4

bool port_open(int port, uint16_t speed, uint8_t parity, uint8_t data_bits, uint8_t stop_bits,
               uint16_t tx_queue_size, uint16_t rx_queue_size);
void port_close(int port);
bool port_is_open(int port);
void port_put(int port, uint8_t byte);
void port_put_text(int port, const char* text);
uint8_t port_get(int port);
void port_unget(int port, uint8_t byte);
bool port_rx_ready(int port);
uint16_t port_tx_free(int port);
uint16_t port_tx_pending(int port);
void port_flush_tx(int port);
void port_flush_rx(int port);
bool port_carrier(int port);
bool port_cts(int port);
void port_set_dtr(int port, bool on);
void port_break(int port);
void port_set_flow_mode(int port, uint8_t mode);
void port_set_rts_control(int port, bool on);
void port_set_address(int port, uint16_t base, uint8_t irq);
uint16_t port_base_address(int port);
int port_irq(int port);
void setup_flow_control(int port);
