// The KxTel V23 modem card: its UART at fixed addresses and two control
// registers below it. Every routine does nothing unless modem_type is 2.
#pragma once
#include <cstdint>

// Register addresses of the card on the line port, set by kxtel_setup.
struct KxtelRegisters {
  uint16_t mcr;
  uint16_t msr;
  uint16_t control;
  uint16_t line;
};
extern KxtelRegisters kxtel_registers;

// Before the line port is opened: moves the port to the card's UART.
void kxtel_setup();
// Takes the line and dials `number`, by DTMF tones or by pulses when
// `prefix` holds 'p' or 'P'; then waits for the carrier (Esc or ALT-H give
// up and release the line).
void kxtel_dial(const char* prefix, const char* number);
// The carrier is there: the card's V23 mode for the speed, the port
// reopened.
void kxtel_connected();
// The server asked for the reversal: line at 1200 bauds.
void kxtel_reverse();
// ALT-I while reversed: tells the server, back to 75 bauds.
void kxtel_unreverse();
