// ZOKA_WAV: what the speaker played, written to a WAV file on the
// machine's clock. The recording starts with the first sound, and a
// silence longer than a second is kept as one second, so that a long
// session makes a file of its sounds rather than of its pauses.
#pragma once
#include <cstdint>
#include <string>

#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"
#include "pc/speaker.h"

namespace host::audio {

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
