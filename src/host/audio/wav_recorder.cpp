// ZOKA_WAV: the speaker recorded into a WAV file, and the file itself.
#include "host/audio/wav_recorder.h"

#include <cerrno>
#include <cstring>

#include "host/system_error_text.h"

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

// The WAV file: its header written first and brought up to date as the
// samples grow.
namespace {

void put_u16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* at, uint32_t v) {
  put_u16(at, static_cast<uint16_t>(v));
  put_u16(at + 2, static_cast<uint16_t>(v >> 16));
}

constexpr size_t kHeaderBytes = 44;

}  // namespace

WavFile::~WavFile() {
  close();
}

bool WavFile::open(const std::string& path, int sample_rate, std::string* error) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    if (error) *error = system_error_text(errno);
    return false;
  }
  uint8_t header[kHeaderBytes] = {};
  std::memcpy(header, "RIFF", 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put_u32(header + 16, 16);  // PCM format block
  put_u16(header + 20, 1);   // PCM
  put_u16(header + 22, 1);   // mono
  put_u32(header + 24, static_cast<uint32_t>(sample_rate));
  put_u32(header + 28, static_cast<uint32_t>(sample_rate) * 2);
  put_u16(header + 32, 2);   // bytes per frame
  put_u16(header + 34, 16);  // bits per sample
  std::memcpy(header + 36, "data", 4);
  put_u32(header + 4, 36);
  data_bytes_ = 0;
  failed_ = std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes;
  if (failed_) {
    if (error) *error = system_error_text(errno);
    close();
    return false;
  }
  return true;
}

void WavFile::append(const int16_t* samples, size_t count) {
  if (file_ == nullptr || failed_) return;
  const uint64_t room = (kMaxDataBytes - data_bytes_) / 2;
  if (count > room) count = static_cast<size_t>(room);
  uint8_t bytes[1024];
  while (count > 0) {
    const size_t chunk = count < sizeof bytes / 2 ? count : sizeof bytes / 2;
    for (size_t i = 0; i < chunk; ++i) put_u16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes, 2, chunk, file_) != chunk) {
      failed_ = true;
      return;
    }
    data_bytes_ += 2 * chunk;
    samples += chunk;
    count -= chunk;
  }
}

void WavFile::update_header() {
  if (file_ == nullptr) return;
  uint8_t size[4];
  put_u32(size, static_cast<uint32_t>(36 + data_bytes_));
  std::fseek(file_, 4, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  put_u32(size, static_cast<uint32_t>(data_bytes_));
  std::fseek(file_, 40, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

void WavFile::close() {
  if (file_ == nullptr) return;
  update_header();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host::audio
