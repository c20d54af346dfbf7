// PC speaker: port 61h bits 0 (timer 2 gate) and 1 (speaker data) with the
// tone of timer channel 2. The host side listens to the changes (audio
// output, WAV recording, test event lists).
#pragma once
#include <cstdint>

namespace pc {

struct SpeakerEvent {
  uint64_t time_us;
  uint32_t frequency_hz;  // 0: silent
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

}  // namespace pc
