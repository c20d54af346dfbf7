#include "support/speaker_recorder.h"

namespace zoka_test {

std::vector<SoundStep> SpeakerLog::steps() const {
  std::vector<SoundStep> out;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    const uint64_t us = events[i + 1].time_us - events[i].time_us;
    if (us == 0) continue;
    const uint32_t hz = events[i].frequency_hz;
    if (!out.empty() && out.back().frequency_hz == hz)
      out.back().duration_ms += us / 1000;
    else
      out.push_back({hz, us / 1000});
  }
  return out;
}

std::vector<uint32_t> SpeakerLog::tones() const {
  std::vector<uint32_t> out;
  for (const pc::SpeakerEvent& e : events)
    if (e.frequency_hz != 0) out.push_back(e.frequency_hz);
  return out;
}

std::string SpeakerLog::describe(const std::vector<SoundStep>& steps) {
  std::string text;
  for (const SoundStep& s : steps) {
    if (!text.empty()) text += ' ';
    text += std::to_string(s.frequency_hz) + "x" + std::to_string(s.duration_ms);
  }
  return text;
}

}  // namespace zoka_test
