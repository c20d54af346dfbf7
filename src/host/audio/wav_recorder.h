// ZOKA_WAV: what the speaker played, written to a WAV file on the
// machine's clock. The recording starts with the first sound, and a
// silence longer than a second is kept as one second, so that a long
// session makes a file of its sounds rather than of its pauses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/audio/square_wave.h"
#include "pc/speaker.h"

namespace host::audio {

// A 16-bit mono PCM WAV file whose header is kept valid as it grows, so a
// recording cut short by a crash still opens.
class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or replaces) the file; on failure returns false and says why.
  bool open(const std::string& path, int sample_rate, std::string* error);
  // Appends samples; stops taking more at the size limit or a write error.
  void append(const int16_t* samples, size_t count);
  // Brings the header's sizes up to date.
  void update_header();
  void close();

  bool is_open() const { return file_ != nullptr; }
  uint64_t samples_written() const { return data_bytes_ / 2; }

  static constexpr uint64_t kMaxDataBytes = uint64_t{1} << 30;

 private:
  std::FILE* file_ = nullptr;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

// What the speaker played, in such a file.
class WavRecorder : public pc::SpeakerListener {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr uint64_t kLongestSilenceUs = 1000000;

  WavRecorder() : wave_(kSampleRate) {}
  ~WavRecorder() override;

  bool open(const std::string& path, std::string* error);
  void speaker_changed(const pc::SpeakerEvent& event) override;
  // Plays out the sound up to `end_us` (a tone still on stops there) and
  // closes the file.
  void finish(uint64_t end_us);

 private:
  void render_until(uint64_t time_us);

  SquareWave wave_;
  WavFile file_;
  bool started_ = false;
  uint32_t frequency_hz_ = 0;
  uint64_t first_us_ = 0;
  uint64_t last_us_ = 0;
  uint64_t skipped_us_ = 0;  // silence left out
};

}  // namespace host::audio
