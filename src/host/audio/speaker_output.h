// Where the emulated speaker is heard: the sound device (unless
// ZOKA_AUDIO=off) and, with ZOKA_WAV=path, a WAV recording. Made once by
// the program's main before start-up; destroying it lets the last notes
// play out and closes the recording.
//
// Opening a sound device can take a fifth of a second (sound servers,
// missing cards), so it is opened on a thread of its own and the program
// draws its first screen meanwhile; tones played before it is ready are
// only recorded, not heard.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "pc/speaker.h"

namespace host::audio {

class SdlSpeaker;
class WavRecorder;

class SpeakerOutputs : private pc::SpeakerListener {
 public:
  // `message` receives one line for standard error when a recording was
  // asked for and cannot be made ("zoka: ZOKA_WAV=/x.wav: Permission
  // denied"); a missing sound device is never reported.
  static std::unique_ptr<SpeakerOutputs> open_from_environment(std::string* message);
  ~SpeakerOutputs() override;

  // Waits until the device is open (or known absent). The opening keeps
  // standard error quiet while it runs: call this before writing there.
  void finish_opening();

  bool has_sound_device();
  bool recording() const { return recorder_ != nullptr; }

 private:
  SpeakerOutputs() = default;
  void speaker_changed(const pc::SpeakerEvent& event) override;

  std::thread opener_;
  std::unique_ptr<SdlSpeaker> device_;       // owned once opened
  std::atomic<SdlSpeaker*> ready_{nullptr};  // set by the opener
  std::unique_ptr<WavRecorder> recorder_;
};

}  // namespace host::audio
