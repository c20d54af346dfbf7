// Cost of drawing the emulated screen on a host terminal: frames of a
// screen that scrolls (every row changes, as text pouring in does) and of
// a screen where one cell changes, rendered into escape bytes (no
// terminal: the bytes are counted, not written).
#include <chrono>
#include <cstdio>
#include <string>

#include "host/terminal/frame.h"
#include "host/terminal/screen_renderer.h"
#include "pc/video.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void fill_row(int row, int seed) {
  uint8_t* cell = pc::video_memory() + 2 * row * 80;
  for (int col = 0; col < 80; ++col) {
    cell[2 * col] = static_cast<uint8_t>(0x20 + (seed + col) % 95);
    cell[2 * col + 1] = static_cast<uint8_t>(0x07 + ((seed + col) / 7) % 3 * 0x10);
  }
}

void run(const char* what, int frames, void (*change)(int frame)) {
  host::ScreenRenderer renderer(host::ColourDepth::kTrueColour);
  std::string out;
  size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    change(i);
    out.clear();
    renderer.render(host::capture_frame(), out);
    bytes += out.size();
  }
  const double elapsed = seconds_since(start);
  std::printf(
      "%-28s %8.0f frames/s  %7.1f us/frame  %6zu bytes/frame  (%.1f%% of a core at 60 fps)\n",
      what, frames / elapsed, 1e6 * elapsed / frames, bytes / frames,
      100.0 * 60 * elapsed / frames);
}

}  // namespace

int main() {
  pc::bios_set_video_mode(3);
  run("scrolling text (all rows)", 5000, [](int frame) {
    pc::bios_scroll_up(1, 0x07, 0, 0, 79, 24);
    fill_row(24, frame);
  });
  run("one cell", 50000, [](int frame) {
    pc::video_memory()[2 * (12 * 80 + frame % 80)] = static_cast<uint8_t>('A' + frame % 26);
  });
  return 0;
}
