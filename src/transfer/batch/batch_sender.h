// The sending side of a ZMODEM or YMODEM batch session: the state both
// protocols share, and their steps as the batch send runs them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "transfer/zmodem/zmodem_frame.h"

struct SendFile {
  int handle = -1;
  int32_t length = 0;
  std::time_t time = 0;
  bool read_only = false;
  // Name, NUL, "size time mode", NUL: the ZFILE data and YMODEM block 0.
  uint8_t header[128] = {};
  size_t header_length = 0;
};

struct BatchSender {
  zm::Session s;
  bool zmodem_seen = false;
  // ZFILE flags: resume, append, run-length transport (cleared by an
  // archive name), nothing.
  uint8_t zf0 = 3, zf1 = 3, zf2 = 3, zf3 = 0;
  bool crc32_wanted = true;
  uint32_t rx_buffer = 0;  // the receiver's, 0: unlimited
  bool crc = true;         // YMODEM: CRC-16, else checksum
  SendFile file;
};

// The ZMODEM block length, kept from one session to the next.
extern size_t zmodem_block_length;
// Once a YMODEM receiver asked for streaming ("G"), later sends stream too.
extern bool ymodem_g_mode;

enum class FileSent { done, failed };

// The receiver's capabilities from its ZRINIT; false on ZCAN or time-out.
bool zmodem_sender_handshake(BatchSender& b);
FileSent zmodem_send_file(BatchSender& b);
void zmodem_end_session(BatchSender& b);
// Offers a command to the receiver (the only one sent: an echo saying that
// no file could be opened).
bool zmodem_send_command(BatchSender& b, const char* text);

// Start byte of a YMODEM or ZMODEM receiver (60 s): 'C', NAK, 'G', or '*'
// given back to the frame layer; -1 on time-out or two CANs.
int batch_wait_start(BatchSender& b);
bool ymodem_send_header_block(BatchSender& b);
FileSent ymodem_send_data(BatchSender& b);
