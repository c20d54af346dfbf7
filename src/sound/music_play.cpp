// play_tune: the interpreter on the speaker and the millisecond delay, with
// the ANSI step between commands while the tune plays in the background.
#include <algorithm>

#include "base/timing.h"
#include "sound/music.h"
#include "sound/tune_player.h"

int16_t tune_background = 0;
void (*tune_background_step)() = nullptr;

namespace {

class SpeakerTuneOutput : public TuneOutput {
 public:
  void tone_on(uint16_t frequency_hz) override { speaker_on(frequency_hz); }
  void tone_off() override { speaker_off(); }
  void wait_ms(uint32_t ms) override {
    // Dotted notes at slow tempos can outlast one delay.
    while (ms > 0) {
      uint32_t part = std::min<uint32_t>(ms, 0xFFFF);
      delay_ms(static_cast<uint16_t>(part));
      ms -= part;
    }
  }
  void before_command() override {
    if (tune_background == 1 && tune_background_step) tune_background_step();
  }
};

}  // namespace

void play_tune(const char* tune) {
  delay_ms(1);
  std::string text = normalize_tune(tune);
  SpeakerTuneOutput out;
  run_tune(text, out);
}
