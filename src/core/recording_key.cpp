// ALT-O: the session recording started or stopped through the host's
// switch, and what it answered said in a window for a moment.
#include <string>

#include "base/timing.h"
#include "core/commands_actions.h"
#include "pc/dos_files_host.h"
#include "pc/session_recording.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kAttr = 0x70;
constexpr uint8_t kLeft = 10, kTop = 9, kRight = 69, kBottom = 14;
constexpr size_t kTextWidth = kRight - kLeft - 3;
constexpr uint16_t kNoticePauseMs = 2000;

// UTF-8 text to CP437 in the window's width; a long one keeps its end,
// where a path says most.
std::string fitted(const std::string& utf8) {
  std::string text = pc::utf8_to_cp437(utf8);
  if (text.size() > kTextWidth) text = "..." + text.substr(text.size() - (kTextWidth - 3));
  return text;
}

void show(const std::string& title, const std::string& line, const std::string& detail) {
  open_window(kLeft, kTop, kRight, kBottom, kAttr);
  put_text_at(kLeft + 2, kTop + 1, fitted(title).c_str(), kAttr);
  put_text_at(kLeft + 2, kTop + 2, fitted(line).c_str(), kAttr);
  if (!detail.empty()) put_text_at(kLeft + 2, kTop + 3, fitted(detail).c_str(), kAttr);
  delay_ms(kNoticePauseMs);
  close_window();
}

}  // namespace

void switch_recording_key() {
  using Result = pc::RecordingChange::Result;
  const pc::RecordingChange change = pc::switch_session_recording();
  switch (change.result) {
    case Result::kStarted:
      show("Enregistrement de la session dans :", change.path, "ALT-O l'arrête.");
      break;
    case Result::kStopped:
      show("Enregistrement terminé :", change.path, change.detail);
      break;
    case Result::kFailed:
      show("Enregistrement impossible :", change.detail, "");
      break;
    case Result::kNoRecorder:
      show("Enregistrement impossible :", "pas de terminal à enregistrer", "");
      break;
  }
}
