#include "core/closing_screen.h"

#include <cstring>

#include "core/unpack_screen.h"
#include "pc/video.h"
#include "screen/screen.h"

namespace {

UnpackedScreen closing_picture;

}  // namespace

void load_closing_screen(const uint8_t* block, size_t block_bytes) {
  closing_picture = unpack_screen(block, block_bytes);
}

bool closing_screen_loaded() {
  return closing_picture.bytes != nullptr;
}

void show_closing_screen() {
  if (!closing_picture.bytes) return;
  uint8_t* video = screen_state.video_memory ? screen_state.video_memory : pc::video_memory();
  // A block edited by hand may announce less than a whole picture.
  const size_t bytes =
      closing_picture.length < kClosingScreenBytes ? closing_picture.length : kClosingScreenBytes;
  std::memcpy(video, closing_picture.bytes.get(), bytes);
}
