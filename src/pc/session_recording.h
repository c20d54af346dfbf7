// A recording of the session (what the host terminal shows, with its
// timing) started and stopped by the program's key: the front-end that
// can record registers its switch; without one there is nothing to record.
#pragma once
#include <string>

namespace pc {

struct RecordingChange {
  enum class Result { kNoRecorder, kStarted, kStopped, kFailed };
  Result result = Result::kNoRecorder;
  std::string path;    // the file, in UTF-8
  std::string detail;  // why it failed, or what went wrong while recording (UTF-8)
};

using RecordingSwitch = RecordingChange (*)();
void set_recording_switch(RecordingSwitch recording_switch);

// Starts a recording when none runs, else stops the one running.
RecordingChange switch_session_recording();

}  // namespace pc
