// The session's line settings, the speed table, the password and
// answer-back texts.
#include "serial/line_settings.h"

LineSettings line_settings{};
char* answer_back = nullptr;
uint8_t local_echo = 0;

const uint16_t speed_table[9] = {75, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600};

// A placeholder sentence of 27 characters (CP437: 0x82 is 'é') until the
// companion dialer module writes the password of the service called.
char password_text[41] = "Mot de passe non configur\x82.";
static_assert(sizeof("Mot de passe non configur\x82.") - 1 == 27);

uint16_t line_end_pause_ms(uint32_t speed) {
  switch (speed) {
    case 75:
      return 500;
    case 300:
      return 300;
    case 1200:
      return 150;
    case 2400:
      return 100;
    case 9600:
      return 50;
    default:
      return 10;
  }
}
