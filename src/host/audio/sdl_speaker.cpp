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
constexpr auto kPauseAfterSilence = std::chrono::seconds(1);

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
  speaker->idle_thread_ = std::thread([raw = speaker.get()] { raw->pause_when_idle(); });
  return speaker;
}

void SdlSpeaker::release_thread_state() {
  SDL_TLSCleanup();
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ == 0) return;
  // The last notes (the exit tune) are still to be heard.
  drain(latency_ms() + 200);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  drained_changed_.notify_all();
  if (idle_thread_.joinable()) idle_thread_.join();
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::set_paused(bool paused) {
  // Called with pause_mutex_ held.
  if (paused == paused_) return;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  paused_ = paused;
}

// Waits (blocked, never polling) for a second without any change after
// everything was played, then pauses the device.
void SdlSpeaker::pause_when_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    drained_changed_.wait(lock, [this] { return stopping_ || drained_; });
    if (stopping_) break;
    const uint64_t seen = changes_;
    if (drained_changed_.wait_for(lock, kPauseAfterSilence,
                                  [&] { return stopping_ || changes_ != seen; }))
      continue;
    lock.unlock();
    bool paused_now = false;
    {
      std::lock_guard<std::mutex> pause_lock(pause_mutex_);
      bool still_idle;
      {
        std::lock_guard<std::mutex> check(mutex_);
        still_idle = drained_ && changes_ == seen;
      }
      if (still_idle) {
        set_paused(true);
        paused_now = true;
      }
    }
    lock.lock();
    // Asleep until something is played again.
    if (paused_now) drained_changed_.wait(lock, [&] { return stopping_ || changes_ != seen; });
  }
}

#else

void SdlSpeaker::release_thread_state() {}

std::unique_ptr<SdlSpeaker> SdlSpeaker::open() {
  return nullptr;
}
SdlSpeaker::~SdlSpeaker() = default;
void SdlSpeaker::set_paused(bool) {}
void SdlSpeaker::pause_when_idle() {}

#endif

void SdlSpeaker::speaker_changed(const pc::SpeakerEvent& event) {
  std::lock_guard<std::mutex> pause_lock(pause_mutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (incoming_.size() >= kMaxIncoming) return;
    incoming_.push_back({event.time_us, event.frequency_hz});
    drained_ = false;
    ++changes_;
  }
  drained_changed_.notify_all();
  set_paused(false);
}

bool SdlSpeaker::paused() {
  std::lock_guard<std::mutex> pause_lock(pause_mutex_);
  return paused_;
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
