#include "host/audio/wav_recorder.h"

namespace host::audio {
namespace {
constexpr uint64_t kTailUs = 20000;  // lets the last ramp finish
}

WavRecorder::~WavRecorder() {
  finish(last_us_);
}

bool WavRecorder::open(const std::string& path, std::string* error) {
  return file_.open(path, kSampleRate, error);
}

void WavRecorder::render_until(uint64_t time_us) {
  if (time_us < last_us_) time_us = last_us_;
  if (frequency_hz_ == 0 && time_us - last_us_ > kLongestSilenceUs)
    skipped_us_ += time_us - last_us_ - kLongestSilenceUs;
  last_us_ = time_us;
  const uint64_t kept_us = time_us - first_us_ - skipped_us_;
  const uint64_t target = kept_us * kSampleRate / 1000000;
  int16_t block[1024];
  while (file_.is_open() && file_.samples_written() < target) {
    const uint64_t left = target - file_.samples_written();
    const size_t count = left < 1024 ? static_cast<size_t>(left) : 1024;
    wave_.render(block, count);
    const uint64_t before = file_.samples_written();
    file_.append(block, count);
    if (file_.samples_written() == before) return;  // full or failing
  }
}

void WavRecorder::speaker_changed(const pc::SpeakerEvent& event) {
  if (!file_.is_open()) return;
  if (!started_) {
    if (event.frequency_hz == 0) return;
    started_ = true;
    first_us_ = last_us_ = event.time_us;
  }
  render_until(event.time_us);
  frequency_hz_ = event.frequency_hz;
  wave_.set_frequency(frequency_hz_);
  file_.update_header();
}

void WavRecorder::finish(uint64_t end_us) {
  if (!file_.is_open()) return;
  if (started_) {
    render_until(end_us);
    frequency_hz_ = 0;
    wave_.set_frequency(0);
    render_until(last_us_ + kTailUs);
  }
  file_.close();
}

}  // namespace host::audio
