// Where the emulated speaker is heard: the sound device (unless
// ZOKA_AUDIO=off) and, with ZOKA_WAV=path, a WAV recording. Made once by
// the program's main before start-up; destroying it lets the last notes
// play out and closes the recording.
//
// The sound library is loaded and the device opened when the first sound
// is played, not before: most sessions never sound, and loading the
// library costs more memory and start-up time than the rest of the
// program. Opening can take a fifth of a second (sound servers, missing
// cards), so it runs on a thread of its own; the changes made meanwhile
// wait for the device and then play in their rhythm.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

  // Waits until an opening under way has ended. The opening keeps
  // standard error quiet while it runs: call this before writing there.
  void finish_opening();

  // Opens the device now if it was not yet (tests), and says if there is one.
  bool has_sound_device();
  bool recording() const { return recorder_ != nullptr; }

 private:
  SpeakerOutputs() = default;
  void speaker_changed(const pc::SpeakerEvent& event) override;

  void start_opening();

  bool device_wanted_ = false;
  bool opening_started_ = false;  // once: the device then reopens by itself
  std::thread opener_;
  std::unique_ptr<SdlSpeaker> device_;     // owned once opened
  std::mutex mutex_;                       // guards ready_, opened_ and waiting_
  SdlSpeaker* ready_ = nullptr;            // set by the opener
  bool opened_ = false;                    // the opener has finished
  std::vector<pc::SpeakerEvent> waiting_;  // changes made while it opens
  std::unique_ptr<WavRecorder> recorder_;

  static constexpr size_t kMaxWaiting = 4096;
};

}  // namespace host::audio
