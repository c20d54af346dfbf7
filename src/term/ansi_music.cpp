// ANSI music: after ESC [ M the tune text is read from the line and played.
// A tune that arrives while another plays in the background waits for it
// in a small queue: playing it at once would restart the player in the
// middle of the first tune, and a server sending tune after tune would
// nest without end.
//
// A server's tune can last hours: Esc and Ctrl-X, typed while its text
// comes in or while it plays, end it (and the tunes queued behind it);
// ALT-X ends it too and then opens the exit dialog. Other keys wait their
// turn in the keyboard buffer.
#include <cstring>

#include "base/session.h"
#include "capture/log_file.h"
#include "pc/keyboard.h"
#include "serial/serial_links.h"
#include "sound/music.h"
#include "term/ansi_state.h"
#include "term/terminal.h"
#include "transfer/services.h"

namespace {

constexpr int kTuneTextMax = 1022;  // bytes after the leading 'M'
constexpr int kQueuedTunes = 4;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kScanX = 0x2D;
constexpr KeyCode kAltX = 1045;

struct TuneText {
  char text[kTuneTextMax + 2];
};

TuneText queued[kQueuedTunes];
int queued_count = 0;
bool playing = false;
// A stop key was taken: every tune of this ESC [ M ends, and those that
// came in during it. ALT-X was that key.
bool stop_asked = false;
bool exit_asked = false;

bool is_music_char(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return true;
  if (c >= 'A' && c <= 'G') return true;
  if (c >= 'L' && c <= 'P') return true;
  return std::strchr(" #+-.<>ST", c) != nullptr && c != 0;
}

bool is_stop_key(uint16_t key) {
  const uint8_t character = key & 0xFF;
  if (character == kEsc || character == kCtrlX) return true;
  // In DoorWay mode ALT-X is the server's key, not the exit.
  return character == 0 && (key >> 8) == kScanX && !doorway_mode;
}

bool tune_must_stop() {
  if (session_state.quit_requested || stop_asked) return true;
  const uint16_t key = pc::take_key_if(is_stop_key);
  if (key == 0) return false;
  stop_asked = true;
  exit_asked = (key & 0xFF) == 0;
  return true;
}

// Every byte taken is logged but NUL, the terminator too: the log keeps the
// whole stream. False when a stop key ended the text.
bool collect(TuneText& tune) {
  int length = 0;
  tune.text[length++] = 'M';
  int byte = 0;
  while (length < kTuneTextMax + 1) {
    // A time-out ends the text; so does the first byte that is not music
    // (the terminator), which is dropped.
    byte = wait_byte_unless(1, 1, tune_must_stop);
    if (byte > 0 && log_state == 1) log_byte(static_cast<uint8_t>(byte));
    if (byte < 0 || !is_music_char(static_cast<uint8_t>(byte))) break;
    tune.text[length++] = static_cast<char>(byte);
  }
  tune.text[length] = '\0';
  return byte != kWaitUserAbort;
}

bool play_one(const char* text) {
  const bool played = play_tune(text, tune_must_stop);
  tune_background = 0;
  return played;
}

void play_with_queue(const TuneText& first) {
  playing = true;
  bool go_on = play_one(first.text);
  while (go_on && queued_count > 0) {
    TuneText next = queued[0];
    std::memmove(&queued[0], &queued[1], sizeof(TuneText) * (queued_count - 1));
    --queued_count;
    go_on = play_one(next.text);
  }
  queued_count = 0;
  playing = false;
}

}  // namespace

void ansi_collect_and_play_tune() {
  if (!playing) stop_asked = exit_asked = false;
  TuneText tune;
  const bool whole = collect(tune);
  if (playing) {
    if (whole && queued_count < kQueuedTunes) queued[queued_count++] = tune;
    return;
  }
  if (whole) play_with_queue(tune);
  if (exit_asked) {
    exit_asked = false;
    run_command_key(kAltX);
  }
}
