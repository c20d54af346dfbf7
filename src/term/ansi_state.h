// The ANSI emulator's own record and the pieces of its parser.
#pragma once
#include <array>
#include <cstdint>

constexpr int kAnsiSequenceSize = 50;
constexpr uint8_t kAnsiEsc = 0x1B;
// A parameter is read to its last digit and held at this value, past any
// count or position.
constexpr int kAnsiLargestParameter = 9999;

struct AnsiSavedCursor {
  uint8_t col = 0;
  uint8_t row = 0;
  uint8_t attr = 7;
  uint8_t graphics = 0;
};

struct AnsiState {
  // 0 ground; 1 after ESC; n >= 2 inside a control sequence, n being where
  // its next byte is stored.
  uint8_t parser_state = 0;
  // [0] ESC, [1] '[', the parameter bytes, then the final byte.
  uint8_t sequence[kAnsiSequenceSize] = {};
  uint8_t designation_pending = 0;  // after ESC (
  uint8_t graphics_set = 0;         // DEC special graphics selected
  AnsiSavedCursor saved;            // ESC 7 / ESC 8 and CSI s / CSI u
  uint8_t origin_mode = 0;
  uint8_t application_cursor_keys = 0;
  // The parameters; a fifth slot takes those past the fourth.
  int16_t params[5] = {};
  // The parameters are read as their bytes arrive while they are digits
  // and ';' only; a sequence with any other parameter byte is read again
  // from its text when it ends (ansi_parse_params).
  int16_t param_value = 0;          // of the parameter being received
  uint8_t param_fields = 0;         // parameters ended by a ';', at most 4
  uint8_t param_digits = 0;         // the one being received has digits
  uint8_t param_digits_before = 0;  // the one before the last ';' had
  uint8_t param_other = 0;          // a byte other than a digit or ';' came
  // An intermediate byte (20h-2Fh) came: the sequence is another one than
  // its final byte alone names, and any byte 40h-7Eh ends it.
  uint8_t param_intermediate = 0;
};

extern AnsiState ansi_state;

// Interprets one received byte (after the log and the detectors).
void ansi_parse_byte(uint8_t byte);

// ESC [ (or CSI) received: a control sequence starts, with no parameter.
inline void ansi_start_sequence() {
  AnsiState& a = ansi_state;
  a.sequence[0] = kAnsiEsc;
  a.sequence[1] = '[';
  a.parser_state = 2;
  for (int16_t& param : a.params) param = 0;
  a.param_value = 0;
  a.param_fields = 0;
  a.param_digits = 0;
  a.param_digits_before = 0;
  a.param_other = 0;
  a.param_intermediate = 0;
}

// Stores a parameter byte of the sequence (the caller checked that there
// is room left for a final byte after it) and reads it into the
// parameters.
void ansi_store_parameter_byte(uint8_t byte);

// The number of parameters of the sequence ending at `final_index`, with
// a.params filled as ansi_parse_params fills them.
int ansi_sequence_params(int final_index);

// Shows a ground-state byte (through the DEC graphics set when selected).
void ansi_show_glyph(uint8_t byte);

// SUB and the SAUCE record after it; true when the byte was taken.
// The filter only has work after a SUB: every other byte leaves at once,
// without a call.
extern bool ansi_end_of_file_watching;
bool ansi_end_of_file_take(uint8_t byte);
inline bool ansi_end_of_file_filter(uint8_t byte) {
  if (!ansi_end_of_file_watching && byte != 0x1A) return false;
  return ansi_end_of_file_take(byte);
}
// A NUL received (never shown): counted when it lies inside the record.
void ansi_end_of_file_count_nul();
void ansi_end_of_file_reset();

// Reads P1..P4 of the sequence whose final byte is at `final_index`;
// returns how many were read (0..4).
int ansi_parse_params(const uint8_t* sequence, int final_index, int16_t params[4]);

// Runs the control sequence whose final byte is at `final_index`, its
// `count` parameters in ansi_state.params.
void ansi_execute_sequence(int final_index, int count);

// CSI Ps1 ; Ps2 * r: the speed at which received bytes are shown (Ps2 0
// none, 1 to 11 for 300 to 115200 bauds).
void ansi_set_receive_speed(int count);

// ESC followed by `byte`; false when the byte is not an escape of its own
// (it is then shown).
bool ansi_escape_byte(uint8_t byte);

// One SGR code applied to an attribute.
uint8_t ansi_sgr(uint8_t attr, int code);
// CSI ... m: the `count` codes of ansi_state.params (none is code 0)
// applied to the text attribute.
void ansi_select_graphic_rendition(int count);

// The code-page-437 glyph of a byte 0x60-0x7E in the DEC graphics set.
uint8_t dec_graphics_glyph(uint8_t byte);
// The glyph shown for each byte: [0] the plain set, [1] the DEC set.
extern const std::array<std::array<uint8_t, 256>, 2> kAnsiGlyphs;
inline uint8_t ansi_glyph(uint8_t byte) {
  return kAnsiGlyphs[ansi_state.graphics_set != 0][byte];
}

// Cursor motions shared by the escapes and the control sequences.
void ansi_cursor_up(int n);    // CUU, RI
void ansi_cursor_down(int n);  // CUD, NEL
void ansi_cursor_forward(int n);
void ansi_cursor_back(int n);

// ESC 7 / CSI s and CSI u.
void ansi_save_cursor();
void ansi_restore_cursor();

// ESC # 8.
void ansi_alignment_test();

// ESC [ M with ANSI music on: the tune text taken from the line and played.
void ansi_collect_and_play_tune();

// The scroll region back to the whole terminal area.
void ansi_reset_scroll_region();
