// Finding the display at start: colour or monochrome, the row count in use,
// and whether the adapter has the 8x8 font (EGA 43 rows, VGA 50 rows).
#include "pc/bios_data.h"
#include "pc/video.h"
#include "screen/screen.h"

constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint8_t kFont8x8 = 0x12;

static void point_at_mode_memory(uint8_t mode) {
  screen_state.video_memory = pc::video_segment(mode == kMonoMode ? kMonoSegment : kColourSegment);
}

void detect_video() {
  ScreenState& s = screen_state;
  s.start_video_mode = pc::bios_get_video_mode();
  const bool mono = s.start_video_mode == kMonoMode;
  point_at_mode_memory(s.start_video_mode);
  s.colour_active = mono ? 0 : 1;
  s.mono_display = mono ? 1 : 0;

  s.start_lines = 0;
  if (pc::bda_read16(pc::kBdaVideoColumns) == 80 && pc::bda_read16(pc::kBdaRegenSize) > 0x1001)
    s.start_lines = lines_code_of_max_row(pc::bda_read8(pc::kBdaRowsMinusOne));

  pc::bios_load_rom_font(kFont8x8);
  switch (pc::bda_read8(pc::kBdaRowsMinusOne)) {
    case 42:
      s.detected_video = 1;
      break;
    case 49:
      s.detected_video = 2;
      break;
    default:
      s.detected_video = 0;
      break;
  }
  pc::bios_set_video_mode(s.start_video_mode);
}

void set_video_mode(uint8_t mode) {
  pc::bios_set_video_mode(mode);
  point_at_mode_memory(mode);
}
