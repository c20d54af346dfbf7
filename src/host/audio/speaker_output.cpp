/*
 * Connects the emulated speaker to a sound device and an optional recording, as two separate
 * listeners. The first change starts an opener thread; changes go to waiting_ until that thread
 * hands over the device, then straight to it. mutex_ covers that handover, and finish_opening
 * joins the thread.
 */
#include "host/audio/speaker_output.h"

#include <cstdlib>
#include <cstring>

#include "host/audio/sdl_speaker.h"
#include "host/audio/wav_recorder.h"
#include "pc/machine.h"

namespace host::audio {
namespace {

bool audio_switched_off() {
  const char* value = std::getenv("ZOKA_AUDIO");
  return value != nullptr && (std::strcmp(value, "off") == 0 || std::strcmp(value, "0") == 0 ||
                              std::strcmp(value, "none") == 0);
}

}  // namespace

std::unique_ptr<SpeakerOutputs> SpeakerOutputs::open_from_environment(std::string* message) {
  std::unique_ptr<SpeakerOutputs> outputs(new SpeakerOutputs());
  if (!audio_switched_off()) {
    outputs->device_wanted_ = true;
    pc::add_speaker_listener(outputs.get());
  }
  const char* wav_path = std::getenv("ZOKA_WAV");
  if (wav_path != nullptr && *wav_path != '\0') {
    auto recorder = std::make_unique<WavRecorder>();
    std::string error;
    if (recorder->open(wav_path, &error)) {
      pc::add_speaker_listener(recorder.get());
      outputs->recorder_ = std::move(recorder);
    } else if (message) {
      *message = std::string("zoka: ZOKA_WAV=") + wav_path + ": " + error;
    }
  }
  return outputs;
}

void SpeakerOutputs::start_opening() {
  if (!device_wanted_ || opening_started_) return;
  opening_started_ = true;
  opener_ = std::thread([this] {
    std::unique_ptr<SdlSpeaker> device = SdlSpeaker::open();
    SdlSpeaker::release_thread_state();
    // Taken only after the slow opening, so speaker_changed is not held up meanwhile. Replaying
    // under the same lock keeps the waiting changes ahead of newer ones.
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = std::move(device);
    ready_ = device_.get();
    opened_ = true;
    if (ready_)
      for (const pc::SpeakerEvent& event : waiting_) ready_->speaker_changed(event);
    waiting_.clear();
  });
}

void SpeakerOutputs::finish_opening() {
  if (opener_.joinable()) opener_.join();
}

bool SpeakerOutputs::has_sound_device() {
  start_opening();
  finish_opening();
  // Read without mutex_: the opener, which sets device_, has been joined by now.
  return device_ != nullptr;
}

void SpeakerOutputs::speaker_changed(const pc::SpeakerEvent& event) {
  start_opening();
  std::lock_guard<std::mutex> lock(mutex_);
  // Once an opening has failed, opened_ is set with ready_ null, and changes are dropped.
  if (ready_) {
    ready_->speaker_changed(event);
  } else if (!opened_ && waiting_.size() < kMaxWaiting) {
    waiting_.push_back(event);
  }
}

SpeakerOutputs::~SpeakerOutputs() {
  finish_opening();
  if (recorder_) {
    pc::remove_speaker_listener(recorder_.get());
    // An end time of 0 is raised by the recorder to the time of its last change.
    recorder_->finish(pc::host() ? pc::now_us() : 0);
  }
  pc::remove_speaker_listener(this);
  device_.reset();  // plays out the last notes
}

}  // namespace host::audio
