// Session variables of start-up and the main loop, read by every layer.
#pragma once
#include <cstdint>

// Path buffers hold host paths: a Linux executable may sit far deeper than
// the 67 characters a DOS path could reach, and a cut path would miss the
// program image and the companion module.
constexpr int kPathSize = 4096;
constexpr int kAnswerBackSize = 41;
constexpr int kDialCommandSize = 513;
constexpr int kLogWriteBufferSize = 10000;

extern char program_path[kPathSize];
extern char program_dir[kPathSize];
extern char companion_path[kPathSize];
extern char shell_path[kPathSize];
extern char dial_command_buffer[kDialCommandSize];
extern uint8_t* log_write_buffer;  // kLogWriteBufferSize bytes

// The emulation in use. The numbers are those of the settings record's
// start terminal and of the companion module's block.
enum class Emulation : uint8_t { kTty = 0, kAnsi = 1, kVideotex = 2, kQnx = 3 };

// The running session: the emulation, the carrier, the auxiliary terminal
// and the flags of the run. The start-up sets it back to these values but
// the emulation, which only set_terminal_mode (term/) sets.
struct SessionState {
  Emulation emulation = Emulation::kTty;
  uint8_t carrier_seen = 0;  // the main loop saw the line's carrier
  uint8_t aux_port = 0;      // 1..4, 0 when none
  uint32_t aux_speed = 0;
  uint8_t quit_requested = 0;
  uint8_t command_line_mode = 0;  // a send named on the command line runs
  uint8_t print_screen_requested = 0;
};
extern SessionState session_state;
