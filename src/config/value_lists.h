// Values the configuration editors cycle through with SPACE, shared by the
// main screen and the directory editor.
#pragma once
#include <cstddef>
#include <cstdint>

// 75 .. 230400 in the order SPACE walks them (and ALT-P's V). The two
// fastest came last, so the older entries kept their places.
inline constexpr uint32_t kSpeedList[] = {75,    300,   1200,  2400,   4800,  9600,
                                          19200, 38400, 57600, 115200, 230400};
inline constexpr int kSpeedCount = 11;

// Position of a speed in the list as the editors look it up on entering
// the field: a speed not in it (an older or damaged record) counts as the
// last.
int speed_index(uint32_t bauds);
// The record's speed field SPACE gives after `field` (230400 and unknown
// speeds give 75); fields as speed_field.h stores them.
uint16_t next_speed(uint16_t field);

// `value` + 1 within first..last, wrapping to first.
uint8_t next_in_range(uint8_t value, uint8_t first, uint8_t last);

// Moving through an editor's n lines or fields, wrapping at both ends.
inline int next_wrapped(int index, int count) {
  return index + 1 < count ? index + 1 : 0;
}
inline int previous_wrapped(int index, int count) {
  return index > 0 ? index - 1 : count - 1;
}

// The shown name of a value; a value out of its list (a damaged or older
// record) shows as `unknown` rather than reading past the table.
template <size_t N>
const char* listed_name(const char* const (&names)[N], uint8_t value, const char* unknown) {
  return value < N ? names[value] : unknown;
}
