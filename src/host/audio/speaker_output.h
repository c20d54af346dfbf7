// Where the emulated speaker is heard: the sound device (unless
// ZOKA_AUDIO=off) and, with ZOKA_WAV=path, a WAV recording. Made once by
// the program's main before start-up; destroying it lets the last notes
// play out and closes the recording.
#pragma once
#include <memory>
#include <string>

namespace host::audio {

class SdlSpeaker;
class WavRecorder;

class SpeakerOutputs {
 public:
  // `message` receives one line for standard error when a recording was
  // asked for and cannot be made ("zoka: ZOKA_WAV=/x.wav: Permission
  // denied"); a missing sound device is never reported.
  static std::unique_ptr<SpeakerOutputs> open_from_environment(std::string* message);
  ~SpeakerOutputs();

  bool has_sound_device() const { return device_ != nullptr; }
  bool recording() const { return recorder_ != nullptr; }

 private:
  SpeakerOutputs() = default;
  std::unique_ptr<SdlSpeaker> device_;
  std::unique_ptr<WavRecorder> recorder_;
};

}  // namespace host::audio
