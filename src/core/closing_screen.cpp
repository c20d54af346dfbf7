// The closing screen: the picture of this program drawn as data and packed
// for the program image, unpacked at start and copied to the screen at the
// exit.
#include "core/closing_screen.h"

#include <cstring>

#include "core/lzss_pack.h"
#include "core/unpack_screen.h"
#include "pc/cp437.h"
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

// The closing screen of this program, drawn as data: a double frame on rows
// 1 to 10, the name in block letters on its left, five lines on its right.
namespace {

constexpr uint8_t kAttrBlank = 0x07;
constexpr uint8_t kAttrFrame = 0x1B;
constexpr uint8_t kAttrInside = 0x1F;
constexpr uint8_t kAttrLogo = 0x1E;
constexpr uint8_t kAttrTitle = 0x1F;
constexpr uint8_t kAttrList = 0x1B;
constexpr uint8_t kAttrThanks = 0x1E;

constexpr int kFrameLeft = 1;
constexpr int kFrameRight = 78;
constexpr int kFrameTop = 1;
constexpr int kFrameBottom = 10;

struct Stroke {
  int col;
  int row;
  const char* text;  // CP437
  uint8_t attr;
};

const Stroke kStrokes[] = {
    {5, 3, "███████  ▄█████▄  ██   ▄█   ▄███▄"_cp437, kAttrLogo},
    {5, 4, "    ▄█▀  ██   ██  ██ ▄█▀   ██   ██"_cp437, kAttrLogo},
    {5, 5, "  ▄█▀    ██   ██  ████     ███████"_cp437, kAttrLogo},
    {5, 6, "▄█▀      ██   ██  ██ ▀█▄   ██   ██"_cp437, kAttrLogo},
    {5, 7, "███████  ▀█████▀  ██   ▀█  ██   ██"_cp437, kAttrLogo},
    {44, 3, "Terminal pour BBS et Minitel"_cp437, kAttrTitle},
    {44, 4, "ANSI · Vidéotex · TTY · QNX"_cp437, kAttrList},
    {44, 5, "ZOK · XMODEM · YMODEM · ZMODEM"_cp437, kAttrList},
    {44, 6, "Merci d'avoir utilisé ZOKA !"_cp437, kAttrThanks},
    {44, 7, "A bientôt sur les serveurs..."_cp437, kAttrTitle},
};

class Picture {
 public:
  Picture() : cells_(kClosingScreenBytes) {
    for (int row = 0; row < kClosingScreenRows; ++row)
      for (int col = 0; col < kClosingScreenCols; ++col) put(col, row, ' ', kAttrBlank);
  }

  void put(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 0 || col >= kClosingScreenCols || row < 0 || row >= kClosingScreenRows) return;
    const size_t at = (static_cast<size_t>(row) * kClosingScreenCols + col) * 2;
    cells_[at] = ch;
    cells_[at + 1] = attr;
  }

  void text(const Stroke& stroke) {
    const size_t length = std::strlen(stroke.text);
    for (size_t i = 0; i < length; ++i)
      put(stroke.col + static_cast<int>(i), stroke.row, static_cast<uint8_t>(stroke.text[i]),
          stroke.attr);
  }

  void double_frame(int left, int top, int right, int bottom) {
    constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;
    for (int row = top; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) {
        const bool edge_row = row == top || row == bottom;
        const bool edge_col = col == left || col == right;
        uint8_t ch = ' ';
        if (edge_row && edge_col)
          ch = row == top ? (col == left ? 0xC9 : 0xBB) : (col == left ? 0xC8 : 0xBC);
        else if (edge_row)
          ch = kHorizontal;
        else if (edge_col)
          ch = kVertical;
        put(col, row, ch, edge_row || edge_col ? kAttrFrame : kAttrInside);
      }
  }

  std::vector<uint8_t> take() { return std::move(cells_); }

 private:
  std::vector<uint8_t> cells_;
};

}  // namespace

std::vector<uint8_t> closing_screen_image() {
  Picture picture;
  picture.double_frame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
  for (const Stroke& stroke : kStrokes) picture.text(stroke);
  return picture.take();
}

std::vector<uint8_t> closing_screen_block() {
  const std::vector<uint8_t> image = closing_screen_image();
  return pack_screen_block(image.data(), image.size());
}
