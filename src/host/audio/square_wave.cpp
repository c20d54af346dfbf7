#include "host/audio/square_wave.h"

#include <cmath>

namespace host::audio {
namespace {

// Polynomial band-limited step: smooths the square's edges so that high
// tones do not fold back as audible aliases.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

constexpr double kHighestAudibleHz = 20000.0;

}  // namespace

SquareWave::SquareWave(int sample_rate)
    : sample_rate_(sample_rate > 0 ? sample_rate : 48000),
      gain_step_(1.0 / (kRampMs * sample_rate_ / 1000.0)) {}

void SquareWave::set_frequency(uint32_t frequency_hz) {
  const double hz = static_cast<double>(frequency_hz);
  if (frequency_hz == 0 || hz >= kHighestAudibleHz || hz >= sample_rate_ / 2.0) {
    // Ramp down at the old pitch.
    target_gain_ = 0.0;
    return;
  }
  if (gain_ == 0.0) phase_ = 0.0;  // a new tone starts on an edge, at zero gain
  increment_ = hz / sample_rate_;
  target_gain_ = 1.0;
}

void SquareWave::render(int16_t* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (gain_ < target_gain_)
      gain_ = std::fmin(target_gain_, gain_ + gain_step_);
    else if (gain_ > target_gain_)
      gain_ = std::fmax(target_gain_, gain_ - gain_step_);
    if (gain_ == 0.0) {
      samples[i] = 0;
      continue;
    }
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += blep(phase_, increment_);
    double falling = phase_ + 0.5;
    if (falling >= 1.0) falling -= 1.0;
    value -= blep(falling, increment_);
    samples[i] = static_cast<int16_t>(std::lrint(value * gain_ * kAmplitude * 32767.0));
    phase_ += increment_;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace host::audio
