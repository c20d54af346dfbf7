// Records what the emulated speaker sounded, and turns the changes into
// the steps a listener hears: (frequency, how long), silence being 0 Hz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/speaker.h"

namespace zoka_test {

struct SoundStep {
  uint32_t frequency_hz;  // 0: silence
  uint64_t duration_ms;
  bool operator==(const SoundStep&) const = default;
};

class SpeakerLog : public pc::SpeakerListener {
 public:
  SpeakerLog() { pc::add_speaker_listener(this); }
  ~SpeakerLog() override { pc::remove_speaker_listener(this); }
  SpeakerLog(const SpeakerLog&) = delete;
  SpeakerLog& operator=(const SpeakerLog&) = delete;

  void speaker_changed(const pc::SpeakerEvent& event) override { events.push_back(event); }

  // From the first change to the last: changes at one instant count as
  // their last value, and touching silences are merged.
  std::vector<SoundStep> steps() const;
  // Frequencies of the tones, in order.
  std::vector<uint32_t> tones() const;
  // "688x218 0x31 ..." for failure messages.
  static std::string describe(const std::vector<SoundStep>& steps);

  std::vector<pc::SpeakerEvent> events;
};

}  // namespace zoka_test
