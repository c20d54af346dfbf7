// The speaker's sound: a band-limited square wave at the programmed
// frequency. A tone starts and stops through a short ramp, and a change of
// frequency keeps the phase, so note boundaries do not click.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host::audio {

class SquareWave {
 public:
  explicit SquareWave(int sample_rate);

  // 0 Hz, or a tone too high to hear at this rate, is silence.
  void set_frequency(uint32_t frequency_hz);
  void render(int16_t* samples, size_t count);
  // Silent and done ramping down.
  bool idle() const { return gain_ == 0.0 && target_gain_ == 0.0; }
  int sample_rate() const { return sample_rate_; }

  static constexpr double kRampMs = 2.0;
  static constexpr double kAmplitude = 0.3;  // of full scale

 private:
  int sample_rate_;
  double phase_ = 0.0;      // 0..1, rising edge at 0
  double increment_ = 0.0;  // cycles per sample
  double gain_ = 0.0;
  double target_gain_ = 0.0;
  double gain_step_;
};

}  // namespace host::audio
