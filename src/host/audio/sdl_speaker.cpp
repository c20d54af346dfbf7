#include "host/audio/sdl_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#ifdef ZOKA_HAVE_SDL2
#include <SDL.h>
#endif

namespace host::audio {
namespace {

// Sound libraries write their complaints (no card, no server) to standard
// error, which is the user's screen: keep them off it while the device
// opens.
class StderrSilenced {
 public:
  StderrSilenced() {
    saved_ = dup(STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) ::close(null_fd);
  }
  ~StderrSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// After this much silence the next tone starts a new timeline, so a pause
// between tunes costs no extra latency.
constexpr int kReanchorAfterMs = 500;

}  // namespace

SdlSpeaker::SdlSpeaker(uint32_t device, int sample_rate, int buffer_samples)
    : device_(device),
      sample_rate_(sample_rate),
      latency_samples_(buffer_samples * 2),
      wave_(sample_rate) {
  scheduled_.reserve(kMaxIncoming);
}

int SdlSpeaker::latency_ms() const {
  return latency_samples_ * 1000 / sample_rate_;
}

#ifdef ZOKA_HAVE_SDL2

namespace {
void audio_callback(void* userdata, Uint8* stream, int len) {
  static_cast<SdlSpeaker*>(userdata)->render(reinterpret_cast<int16_t*>(stream),
                                             static_cast<size_t>(len) / sizeof(int16_t));
}
}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open() {
  StderrSilenced quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = audio_callback;
  SDL_AudioSpec have{};
  // The object must exist before the callback can run; it is filled in
  // once the device says what it took.
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(0, want.freq, want.samples));
  want.userdata = speaker.get();
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  speaker->device_ = device;
  speaker->sample_rate_ = have.freq;
  speaker->latency_samples_ = have.samples * 2;
  speaker->wave_ = SquareWave(have.freq);
  SDL_PauseAudioDevice(device, 0);
  return speaker;
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ == 0) return;
  // The last notes (the exit tune) are still to be heard.
  drain(latency_ms() + 200);
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

#else

std::unique_ptr<SdlSpeaker> SdlSpeaker::open() {
  return nullptr;
}
SdlSpeaker::~SdlSpeaker() = default;

#endif

void SdlSpeaker::speaker_changed(const pc::SpeakerEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (incoming_.size() >= kMaxIncoming) return;
  incoming_.push_back({event.time_us, event.frequency_hz});
  drained_ = false;
}

void SdlSpeaker::drain(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  drained_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [this] { return drained_; });
}

void SdlSpeaker::schedule_incoming() {
  std::deque<Change> changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changes.swap(incoming_);
  }
  for (const Change& change : changes) {
    if (!anchored_) {
      anchored_ = true;
      anchor_us_ = change.time_us;
      anchor_sample_ = rendered_ + latency_samples_;
    }
    const int64_t offset_us = static_cast<int64_t>(change.time_us - anchor_us_);
    int64_t sample = anchor_sample_ + offset_us * sample_rate_ / 1000000;
    if (sample < rendered_) {
      // Late (the program stalled): play it now and keep the spacing of
      // the changes that follow.
      anchor_sample_ += rendered_ - sample;
      sample = rendered_;
    }
    if (scheduled_.size() < kMaxIncoming) scheduled_.push_back({sample, change.frequency_hz});
  }
}

void SdlSpeaker::render(int16_t* samples, size_t count) {
  schedule_incoming();
  size_t done = 0;
  size_t next = 0;
  while (done < count) {
    const int64_t now = rendered_ + static_cast<int64_t>(done);
    // Changes due at the same sample collapse into the last one: an off
    // and an on at one instant (legato) never ramp.
    while (next < scheduled_.size() && scheduled_[next].sample <= now) {
      wave_.set_frequency(scheduled_[next].frequency_hz);
      last_change_sample_ = scheduled_[next].sample;
      ++next;
    }
    size_t run = count - done;
    if (next < scheduled_.size())
      run = std::min<size_t>(run, static_cast<size_t>(scheduled_[next].sample - now));
    wave_.render(samples + done, run);
    done += run;
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<long>(next));
  rendered_ += static_cast<int64_t>(count);

  const bool quiet = scheduled_.empty() && wave_.idle();
  if (quiet && rendered_ - last_change_sample_ > int64_t{kReanchorAfterMs} * sample_rate_ / 1000)
    anchored_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool drained = quiet && incoming_.empty();
  if (drained != drained_) {
    drained_ = drained;
    if (drained) drained_changed_.notify_all();
  }
}

}  // namespace host::audio
