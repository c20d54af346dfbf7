// Active line settings, applying the configuration and the sender of
// configured texts.
#pragma once
#include <cstdint>

struct LineSettings {
  uint8_t port;
  uint32_t speed;  // bauds, 75 .. 230400
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
  uint8_t modem_type;
  uint8_t v23_active;
};

extern LineSettings line_settings;
// Local echo of typed characters (ALT-E); a V23 reversal forces it on.
extern uint8_t local_echo;
extern char password_text[41];
// The answer-back text sent on ENQ: the terminal's own or the called
// entry's. 41 bytes, allocated at start-up.
extern char* answer_back;

// Applies the ConfigBlock to the session; opens the line port. On a port
// that cannot be opened it reports and ends the program with status 1.
// While a call is in progress only the flags and the video type change.
// Runs serial_links.apply_terminal_configuration last.
void apply_configuration();

// Reopens the line port with line_settings.
bool reopen_line_port();

// The pause after each line end of a text sent as typed (ASCII send, a
// marked block), by the line speed: long enough for the server's echo.
uint16_t line_end_pause_ms(uint32_t speed);

// Sends a configured text: '~' waits half a second, '^' + letter sends a
// control code, "^&" inserts password_text.
void send_command_string(const char* text);
