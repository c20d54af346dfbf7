// PC speaker: port 61h bits 0 (timer 2 gate) and 1 (speaker data) with the
// tone of timer channel 2. The host side listens to the changes (audio
// output, WAV recording, test event lists). Port 61h itself is modelled
// here; its other bits are kept as written (the keyboard acknowledge pulses
// bit 7).
#pragma once
#include <cstdint>

namespace pc {

struct SpeakerEvent {
  uint64_t time_us;
  uint32_t frequency_hz;  // 0: silent; else 1193182 / channel 2 divisor, rounded
};

class SpeakerListener {
 public:
  virtual ~SpeakerListener() = default;
  virtual void speaker_changed(const SpeakerEvent& event) = 0;
};

void add_speaker_listener(SpeakerListener* listener);
void remove_speaker_listener(SpeakerListener* listener);

// Called by the timer when channel 2 is reprogrammed.
void speaker_timer_changed();

// What the speaker sounds now: the tone of channel 2 while port 61h has
// both bits 0 and 1 set, else 0.
uint32_t speaker_frequency_hz();

}  // namespace pc
