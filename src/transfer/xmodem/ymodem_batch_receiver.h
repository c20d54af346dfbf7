// The YMODEM batch side of the batch receive: block 0 with the name, the
// file blocks, the block receiver with its retries.
#pragma once
#include "transfer/batch/batch_file.h"
#include "transfer/zmodem/zmodem_frame.h"

struct YmodemBatchReceiver {
  zm::Session s;  // only its link and message line
  BatchFile file;
  bool crc = true;
  uint8_t block[1024 + 2] = {};
};

// Receives files until the empty block 0. True on a clean end.
bool ymodem_receive_files(YmodemBatchReceiver& y);
