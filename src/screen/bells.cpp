// The visual bell and the alarm and error beeps (a flash instead of sound
// when the bell is set to flash).
#include "base/timing.h"
#include "screen/cells.h"
#include "sound/music.h"

constexpr uint8_t kBellFlash = 1;

static void toggle_background_of_terminal_rows() {
  const int cells = screen_state.max_row * screen_width();  // rows 0 .. max_row - 1
  uint8_t* cell = screen_memory();
  for (int i = 0; i < cells && i < screen_cells(); ++i) cell[2 * i + 1] ^= 0x70;
}

void flash_screen() {
  for (int i = 0; i < 3; ++i) {
    toggle_background_of_terminal_rows();
    delay_ms(100);
    toggle_background_of_terminal_rows();
    delay_ms(50);
  }
}

static void tone(uint16_t frequency_hz, uint16_t duration_ms) {
  speaker_on(frequency_hz);
  delay_ms(duration_ms);
}

void alarm_beep(int count) {
  if (screen_state.bell_mode == kBellFlash) {
    flash_screen();
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (i > 0) delay_ms(100);
    tone(1360, 500);
    speaker_off();
  }
}

void error_beep() {
  if (screen_state.bell_mode == kBellFlash) {
    flash_screen();
    return;
  }
  tone(440, 80);
  tone(330, 60);
  tone(440, 80);
  speaker_off();
}
