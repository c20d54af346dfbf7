// The speaker on the host's sound device through SDL2 audio. Each change
// of the speaker is placed on the device's sample clock at its own time
// plus a fixed latency, so the tunes keep their rhythm to the sample
// whatever the moment the device asks for its next buffer. After a second
// of silence the device is paused (the sound server and the card may then
// rest) and the next change starts it again. Without a device, or without
// SDL in the build, it stays silent and says nothing.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audio/square_wave.h"
#include "pc/speaker.h"

namespace host::audio {

class SdlSpeaker : public pc::SpeakerListener {
 public:
  // Opens the default device; nullptr when there is none (or no SDL).
  static std::unique_ptr<SdlSpeaker> open();
  // Frees what the sound library keeps per thread; called at the end of a
  // thread that opened a device.
  static void release_thread_state();
  ~SdlSpeaker() override;

  void speaker_changed(const pc::SpeakerEvent& event) override;

  // Blocks until everything told so far has been played, or `timeout_ms`.
  void drain(int timeout_ms);

  // The device rests after a second of silence.
  bool paused();
  int sample_rate() const { return sample_rate_; }
  int latency_ms() const;

  // The device side: fills `count` samples (the SDL callback calls it).
  void render(int16_t* samples, size_t count);

 private:
  struct Change {
    uint64_t time_us;
    uint32_t frequency_hz;
  };
  struct Scheduled {
    int64_t sample;
    uint32_t frequency_hz;
  };

  SdlSpeaker(uint32_t device, int sample_rate, int buffer_samples);
  void schedule_incoming();
  void pause_when_idle();
  void set_paused(bool paused);

  uint32_t device_ = 0;
  int sample_rate_;
  int latency_samples_;
  SquareWave wave_;

  std::mutex mutex_;  // guards incoming_, drained_, changes_, stopping_
  std::condition_variable drained_changed_;
  std::deque<Change> incoming_;
  bool drained_ = true;
  uint64_t changes_ = 0;
  bool stopping_ = false;

  // Pausing and resuming the device; never taken by the device thread, so
  // that SDL can wait for its callback while it is held.
  std::mutex pause_mutex_;
  bool paused_ = false;
  std::thread idle_thread_;

  // Device thread only.
  std::vector<Scheduled> scheduled_;
  int64_t rendered_ = 0;
  bool anchored_ = false;
  uint64_t anchor_us_ = 0;
  int64_t anchor_sample_ = 0;
  int64_t last_change_sample_ = 0;

  static constexpr size_t kMaxIncoming = 4096;
};

}  // namespace host::audio
