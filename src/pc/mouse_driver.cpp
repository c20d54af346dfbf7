/*
 * Keeps one shared pointer state that host reports feed, the program queries and changes, and a
 * front-end draws from. A report is scaled to driver units, put in a ring queue and applied in
 * order, at once if nothing blocks it. The queue stops at a report that would release a button
 * whose press is still unread, and mouse_fn_press_info is the call that sets it moving again;
 * reading the status acknowledges nothing. Positions from reports and from the program pass
 * through the same limits.
 */
#include "pc/mouse_driver.h"

#include <algorithm>

namespace pc {
namespace {

constexpr uint16_t kUnitsPerCell = 8;
constexpr uint16_t kDefaultMaxX = 639;
constexpr uint16_t kDefaultMaxY = 199;

// Holds driver units, not cells: the scaling is done before queueing, the limits are applied only
// when the report is taken.
struct Report {
  uint16_t x;
  uint16_t y;
  uint8_t buttons;
};

struct MouseDriver {
  bool present = false;
  bool reported = false;  // the device has reported once: the pointer is where it is
  void (*reporting_hook)(bool on) = nullptr;
  uint16_t x = 0, y = 0;
  uint16_t min_x = 0, max_x = kDefaultMaxX;
  uint16_t min_y = 0, max_y = kDefaultMaxY;
  uint8_t buttons = 0;
  uint8_t unseen_presses = 0;  // pressed since the program last read them
  uint16_t press_count[2] = {0, 0};
  int show_counter = -1;  // shown at 0
  uint16_t screen_mask = 0x77FF;
  uint16_t cursor_mask = 0x7700;
  Report queue[kMouseReportQueueSize]{};
  size_t queue_head = 0;
  size_t queue_count = 0;
};

// At namespace scope, not in a function: the screen asks for the pointer's
// row for every character drawn, and a guarded static costs a test each time.
constinit MouseDriver g_driver;

MouseDriver& driver() {
  return g_driver;
}

// std::clamp is undefined when low exceeds high, so the upper bound is raised to at least low.
uint16_t clamp(uint32_t value, uint16_t low, uint16_t high) {
  return static_cast<uint16_t>(std::clamp<uint32_t>(value, low, std::max(low, high)));
}

void clamp_position() {
  MouseDriver& d = driver();
  d.x = clamp(d.x, d.min_x, d.max_x);
  d.y = clamp(d.y, d.min_y, d.max_y);
}

void apply(const Report& r) {
  MouseDriver& d = driver();
  // Only buttons going from up to down count: with 1 held, a report of 3 yields 2, the right
  // button alone.
  const uint8_t pressed = r.buttons & ~d.buttons;
  if (pressed & kMouseButtonLeft) ++d.press_count[0];
  if (pressed & kMouseButtonRight) ++d.press_count[1];
  d.unseen_presses |= pressed;
  d.buttons = r.buttons;
  d.x = r.x;
  d.y = r.y;
  clamp_position();
}

// A report that would take back a press the program has not read yet
// waits; everything behind it waits too, so the order stays.
void apply_ready_reports() {
  MouseDriver& d = driver();
  while (d.queue_count > 0) {
    const Report& r = d.queue[d.queue_head];
    // Left pressed and unread, then a report of 0: 1 & ~0 & 1 is 1, so the release waits. Once the
    // press is read the last term is 0 and it passes.
    if ((d.buttons & ~r.buttons & d.unseen_presses) != 0) return;
    apply(r);
    d.queue_head = (d.queue_head + 1) % kMouseReportQueueSize;
    --d.queue_count;
  }
}

// Clearing the bit can free a held release, so the queue is retried at once.
void program_saw(uint8_t button_bit) {
  MouseDriver& d = driver();
  d.unseen_presses &= static_cast<uint8_t>(~button_bit);
  apply_ready_reports();
}

MouseStatus status_now() {
  const MouseDriver& d = driver();
  return {d.buttons, d.x, d.y};
}

}  // namespace

void mouse_driver_attach(bool present) {
  MouseDriver& d = driver();
  // Called only on the change from present to absent; a repeated detach does not call it again.
  if (d.present && !present && d.reporting_hook) d.reporting_hook(false);
  d.present = present;
  d.reported = false;
  d.queue_count = 0;
  d.buttons = d.unseen_presses = 0;
}

void set_mouse_reporting_hook(void (*hook)(bool on)) {
  driver().reporting_hook = hook;
}

void mouse_report(uint16_t col, uint16_t row, uint8_t buttons) {
  MouseDriver& d = driver();
  if (!d.present) return;
  d.reported = true;
  const uint32_t x = static_cast<uint32_t>(col) * kUnitsPerCell;
  const uint32_t y = static_cast<uint32_t>(row) * kUnitsPerCell;
  // Saturates instead of wrapping: column 8192 would give 65536, which is stored as 65535 rather
  // than 0.
  const Report r{static_cast<uint16_t>(std::min<uint32_t>(x, UINT16_MAX)),
                 static_cast<uint16_t>(std::min<uint32_t>(y, UINT16_MAX)), buttons};
  if (d.queue_count == kMouseReportQueueSize) {
    // Full: the newest report takes the last one's place, so that what
    // is dropped lies in the middle and the state comes out right.
    d.queue[(d.queue_head + d.queue_count - 1) % kMouseReportQueueSize] = r;
    // No retry is needed: a full queue means its head is already held back, and replacing the last
    // entry leaves the head as it was.
    return;
  }
  d.queue[(d.queue_head + d.queue_count) % kMouseReportQueueSize] = r;
  ++d.queue_count;
  apply_ready_reports();
}

bool mouse_fn_reset(uint8_t* button_count) {
  MouseDriver& d = driver();
  if (!d.present) return false;
  d.min_x = d.min_y = 0;
  d.max_x = kDefaultMaxX;
  d.max_y = kDefaultMaxY;
  // Centre of the default range, 320 and 100. Buttons and queued reports are left untouched by a
  // reset.
  d.x = (kDefaultMaxX + 1) / 2;
  d.y = (kDefaultMaxY + 1) / 2;
  d.show_counter = -1;
  d.press_count[0] = d.press_count[1] = 0;
  d.screen_mask = 0x77FF;
  d.cursor_mask = 0x7700;
  clamp_position();
  if (button_count != nullptr) *button_count = 2;
  if (d.reporting_hook) d.reporting_hook(true);
  return true;
}

void mouse_fn_show() {
  MouseDriver& d = driver();
  // Stops at 0, so extra shows are not saved up, while each hide needs its own show: after two
  // hides from 0, two shows are required.
  if (d.show_counter < 0) ++d.show_counter;
}

void mouse_fn_hide() {
  MouseDriver& d = driver();
  if (d.show_counter > -32768) --d.show_counter;
}

MouseStatus mouse_fn_status() {
  return status_now();
}

void mouse_fn_set_position(uint16_t x, uint16_t y) {
  MouseDriver& d = driver();
  d.x = x;
  d.y = y;
  clamp_position();
}

MouseStatus mouse_fn_press_info(uint8_t button, uint16_t* presses) {
  MouseDriver& d = driver();
  // Taken before program_saw, which may apply the waiting release: the caller still sees the
  // button down along with its press.
  const MouseStatus s = status_now();
  if (presses != nullptr) *presses = button < 2 ? d.press_count[button] : 0;
  if (button < 2) d.press_count[button] = 0;
  // Any index above 1 acknowledges the middle button, though its press count is reported as 0.
  program_saw(button == 0   ? kMouseButtonLeft
              : button == 1 ? kMouseButtonRight
                            : kMouseButtonMiddle);
  return s;
}

void mouse_fn_horizontal_limits(uint16_t min_x, uint16_t max_x) {
  MouseDriver& d = driver();
  // Limits given in reverse are swapped: 400 and 100 become 100 to 400. A pointer now outside them
  // is moved in at once.
  d.min_x = std::min(min_x, max_x);
  d.max_x = std::max(min_x, max_x);
  clamp_position();
}

void mouse_fn_vertical_limits(uint16_t min_y, uint16_t max_y) {
  MouseDriver& d = driver();
  d.min_y = std::min(min_y, max_y);
  d.max_y = std::max(min_y, max_y);
  clamp_position();
}

void mouse_fn_text_cursor(uint16_t screen_mask, uint16_t cursor_mask) {
  MouseDriver& d = driver();
  d.screen_mask = screen_mask;
  d.cursor_mask = cursor_mask;
}

MousePointerCell mouse_pointer_cell() {
  const MouseDriver& d = driver();
  MousePointerCell cell;
  cell.shown = d.present && d.reported && d.show_counter >= 0;
  // 639 / 8 is column 79; the cap matters from x = 2048, where 256 would not fit the byte.
  cell.col = static_cast<uint8_t>(std::min(d.x / kUnitsPerCell, 255));
  cell.row = static_cast<uint8_t>(std::min(d.y / kUnitsPerCell, 255));
  cell.screen_mask = d.screen_mask;
  cell.cursor_mask = d.cursor_mask;
  return cell;
}

}  // namespace pc
