// The ZMODEM side of the batch receive: handshake, file loop, file
// receive with its checked resume, closing exchange.
#pragma once
#include "transfer/batch/batch_file.h"
#include "transfer/zmodem/zmodem_frame.h"

struct ZmodemReceiver {
  zm::Session s;
  BatchFile file;
  uint8_t zf0 = 0, zf1 = 0, zf2 = 0, zf3 = 0;
  // Management that replaces the sender's (append when zmodem_resume is on).
  uint8_t local_management = 0;
  uint8_t info[1025] = {};
  size_t info_length = 0;
  bool seen_zmodem = false;
};

// Receives files until the sender ends the batch. True on a clean end.
bool zmodem_receive_files(ZmodemReceiver& r);
