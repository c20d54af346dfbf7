// The speaker primitives (timer channel 2 in square-wave mode gated onto
// the speaker through port 61h), play_tune on the speaker and the clock,
// and the two-tone sounds of windows opening and closing.
#include "sound/music.h"

#include <algorithm>

#include "base/timing.h"
#include "pc/io_bus.h"
#include "pc/machine.h"
#include "sound/sound_links.h"
#include "sound/tune_player.h"

namespace {
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerBits = 0x03;         // timer 2 gate, speaker data
constexpr uint32_t kTimerInputHz = 1193180;
}  // namespace

void speaker_on(uint16_t frequency_hz) {
  // No tone has 0 Hz: silence rather than a division by zero.
  if (frequency_hz == 0) {
    speaker_off();
    return;
  }
  uint32_t divisor = kTimerInputHz / frequency_hz;
  if (divisor > 0xFFFF) divisor = 0;  // the counter's 65536, its lowest tone
  pc::outb(kTimerControlPort, kChannel2SquareWave);
  pc::outb(kTimerChannel2Port, static_cast<uint8_t>(divisor & 0xFF));
  pc::outb(kTimerChannel2Port, static_cast<uint8_t>(divisor >> 8));
  pc::outb(kSystemControlPort, pc::inb(kSystemControlPort) | kSpeakerBits);
}

void speaker_off() {
  pc::outb(kSystemControlPort, pc::inb(kSystemControlPort) & ~kSpeakerBits);
}

// play_tune: the interpreter on the speaker and the millisecond delay, with
// the ANSI step between commands while the tune plays in the background.
int16_t tune_background = 0;

namespace {

class SpeakerTuneOutput : public TuneOutput {
 public:
  explicit SpeakerTuneOutput(bool (*stop)()) : stop_(stop) {}

  void tone_on(uint16_t frequency_hz) override {
    if (!stopped_) speaker_on(frequency_hz);
  }
  void tone_off() override { speaker_off(); }
  void wait_ms(uint32_t ms) override {
    if (stop_ == nullptr) return plain_wait(ms);
    // A note can last minutes: the wait wakes with each key and byte to
    // ask whether the tune goes on.
    const uint64_t deadline = pc::now_us() + uint64_t{ms} * 1000;
    while (!stopped() && pc::now_us() < deadline) pc::wait_for_event(deadline);
  }
  void before_command() override {
    if (tune_background == 1 && sound_links.background_step) sound_links.background_step();
  }
  bool stopped() override {
    if (!stopped_ && stop_ != nullptr && stop_()) {
      stopped_ = true;
      speaker_off();
    }
    return stopped_;
  }

 private:
  static void plain_wait(uint32_t ms) {
    // Dotted notes at slow tempos can outlast one delay.
    while (ms > 0) {
      uint32_t part = std::min<uint32_t>(ms, 0xFFFF);
      delay_ms(static_cast<uint16_t>(part));
      ms -= part;
    }
  }

  bool (*stop_)();
  bool stopped_ = false;
};

}  // namespace

bool play_tune(const char* tune, bool (*stop)()) {
  delay_ms(1);
  std::string text = normalize_tune(tune);
  SpeakerTuneOutput out(stop);
  run_tune(text, out);
  return !out.stopped();
}

// The two-tone sounds of windows opening and closing.
uint8_t sound_effects_active = 0;
uint8_t ansi_music_active = 1;

namespace {
constexpr uint16_t kEffectStepMs = 70;

void two_tones(uint16_t first_hz, uint16_t second_hz) {
  speaker_on(first_hz);
  delay_ms(kEffectStepMs);
  speaker_off();
  delay_ms(kEffectStepMs);
  speaker_on(second_hz);
  delay_ms(kEffectStepMs);
  speaker_off();
}
}  // namespace

void effect_open() {
  if (sound_effects_active) two_tones(930, 1190);
}

void effect_close() {
  if (sound_effects_active) two_tones(680, 930);
}
