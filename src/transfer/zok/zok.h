// The ZOK protocol: line-oriented, every character printable 7-bit or CR,
// checksum or CRC, two encodings, run-length compression, resume, and a
// "#BREAK#" line from either side.
#pragma once
#include <cstdint>

#include "transfer/services.h"

// Set while the sender runs: the ZOK start detector stays quiet, so that
// the sender's own header echoed by the remote end starts no receive.
extern uint16_t zok_sending;

// Sends the open file transfer_handle under the name in
// transfer_file_name; closes the file on every way out. True when the
// receiver confirmed the whole file.
bool zok_send(SendMode mode);
// Receives into the download folder; called once the start text was seen.
void zok_receive();

// Reads one line (without its CR) into zok_line_buffer. Waits `timeout_s`
// seconds of silence at most (0: no limit). The character count; 0 on a
// failure (the message is shown, but for a time-out when `quiet_time_out`).
int zok_read_line(int timeout_s, bool quiet_time_out = false);
extern char zok_line_buffer[];
// Set while a receive talks to a sender that takes marks: the user's
// Ctrl-X in zok_read_line sends it the break line (while the caller is
// there), or it would send its line again into this terminal.
extern bool zok_break_on_user_stop;
// Set while a receive takes packets: after the user's Ctrl-X in
// zok_read_line the line is drained before the notice (drain_line_after_stop).
extern bool zok_drain_on_user_stop;
// How the last zok_read_line ended.
enum class ZokLineEnd : uint8_t { line, time_out, user_stop, remote_break };
extern ZokLineEnd zok_line_end;

// What the window's speed and time left are computed from while a line
// passes: set by the transfer after each packet, cleared at its end. The
// bytes of a line in progress are estimated as 66 for every 101 characters.
struct ZokProgress {
  bool active = false;
  uint64_t start_us = 0;   // transfer_clock_us
  int32_t bytes_done = 0;  // since start_us, before the line in progress
};
extern ZokProgress zok_progress;

// Sends `length` characters and a CR. 1 when sent, 0 when the user stopped
// it with Ctrl-X (the file is then closed and "#BREAK#" sent).
int zok_send_packet(const char* line, int length, SendMode mode);

// Sends CR "#BREAK#" CR and waits until it has left the queue: the
// command-line send ends the program right after, and the port closed
// then would take the line away unsent.
void zok_send_break();

// The speed the progress fields use while a transfer runs.
extern int32_t zok_current_speed;

// Characters per second assumed before the first packet: 87 on a 75-baud
// V23 line, otherwise speed / 300 * 21.
int32_t zok_speed_estimate();
// The text at "Verif. :" for a level (the sender writes "CRC" for level 1,
// the receiver "CRC ").
const char* zok_level_text(int level, bool sender);
