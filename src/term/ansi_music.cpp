// ANSI music: after ESC [ M the tune text is read from the line and played.
// A tune that arrives while another plays in the background waits for it
// in a small queue: playing it at once would restart the player in the
// middle of the first tune, and a server sending tune after tune would
// nest without end.
#include <cstring>

#include "sound/music.h"
#include "term/ansi_state.h"
#include "term/terminal.h"
#include "transfer/services.h"

namespace {

constexpr int kTuneTextMax = 1022;  // bytes after the leading 'M'
constexpr int kQueuedTunes = 4;

struct TuneText {
  char text[kTuneTextMax + 2];
};

TuneText queued[kQueuedTunes];
int queued_count = 0;
bool playing = false;

bool is_music_char(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return true;
  if (c >= 'A' && c <= 'G') return true;
  if (c >= 'L' && c <= 'P') return true;
  return std::strchr(" #+-.<>ST", c) != nullptr && c != 0;
}

void collect(TuneText& tune) {
  int length = 0;
  tune.text[length++] = 'M';
  while (length < kTuneTextMax + 1) {
    // A time-out or Ctrl-X ends the text; so does the first byte that is
    // not music (the terminator), which is dropped.
    const int byte = wait_byte(1, 1);
    if (byte < 0 || !is_music_char(static_cast<uint8_t>(byte))) break;
    tune.text[length++] = static_cast<char>(byte);
  }
  tune.text[length] = '\0';
}

void play_one(const char* text) {
  tune_background_step = ansi_step;
  play_tune(text);
  tune_background = 0;
}

}  // namespace

void ansi_collect_and_play_tune() {
  TuneText tune;
  collect(tune);
  if (playing) {
    if (queued_count < kQueuedTunes) queued[queued_count++] = tune;
    return;
  }
  playing = true;
  play_one(tune.text);
  while (queued_count > 0) {
    TuneText next = queued[0];
    std::memmove(&queued[0], &queued[1], sizeof(TuneText) * (queued_count - 1));
    --queued_count;
    play_one(next.text);
  }
  playing = false;
}
