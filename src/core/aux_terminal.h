// The auxiliary terminal switch of the command line: "-N speed format"
// (or "/N ...") opens COM N as a second terminal on the same session.
#pragma once
#include <cstdint>
#include <optional>

struct AuxSwitch {
  uint8_t port;       // 1..4
  uint32_t speed;     // 1200..230400
  uint8_t parity;     // 0 none, 2 even
  uint8_t data_bits;  // 8 or 7
};

// True when the first argument asks for the switch (begins with '-' or '/').
bool is_aux_switch(int argc, char** argv);

// The three words after the program name; nullopt on a syntax error.
std::optional<AuxSwitch> parse_aux_switch(int argc, char** argv);

// Prints the switch's line, opens the port with CTS ignored, registers the
// exit handler that closes it and pauses so that the line can be read.
// False when the port could not be opened.
bool open_aux_terminal(const AuxSwitch& aux);
