// YMODEM batch send: the receiver's start byte, block 0, the data blocks
// with their retries (or streaming for YMODEM-g), EOT.
#include <cstring>

#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_sender.h"
#include "transfer/crc16.h"
#include "transfer/xmodem/ymodem_batch_bytes.h"

// Sends one file as numbered blocks, each check chosen by the byte the receiver opened with. The
// calls go in order: batch_wait_start sets b.crc and perhaps streaming, ymodem_send_header_block
// sends block 0, then ymodem_send_data waits for a second start byte and sends the contents and
// EOT. Both senders go through send_block, which does the retries. State passes between the steps
// in BatchSender and the global ymodem_g_mode.
bool ymodem_g_mode = false;

namespace {

using namespace ymodem;

// About a minute: on the port link a tenth is 2 x 54925 us, so 600 of them last some 66 s.
constexpr int kAnswerTenths = 600;
constexpr int kAttempts = 11;
constexpr int kEotTries = 10;

void send_byte(BatchSender& b, uint8_t byte) {
  b.s.link->send(&byte, 1);
}

// After a garbled answer: bytes up to the next NAK or 'C'. False on two
// CANs.
bool resynchronise(BatchSender& b) {
  int cans = 0;
  for (;;) {
    const int c = b.s.link->read_byte(kAnswerTenths);
    // Silence counts as success too: the line is quiet, so the block can go out again.
    if (c < 0 || c == kNak || c == kCrcRequest) return true;
    if (c == kCan && ++cans >= 2) return false;
  }
}

bool send_block(BatchSender& b, uint8_t number, const uint8_t* data, size_t size, bool first) {
  uint8_t frame[3 + 1024 + 2];
  frame[0] = size == 1024 ? kStx : kSoh;
  frame[1] = number;
  // The number's complement lets the receiver check it: block 1 goes with 254.
  frame[2] = static_cast<uint8_t>(255 - number);
  std::memcpy(frame + 3, data, size);
  size_t length = 3 + size;
  if (b.crc) {
    const uint16_t crc = crc16(data, size);
    frame[length++] = static_cast<uint8_t>(crc >> 8);
    frame[length++] = static_cast<uint8_t>(crc);
  } else {
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    frame[length++] = sum;
  }
  ZmLink& link = *b.s.link;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    link.send(frame, length);
    // Streaming counts a numbered block as sent without reading an answer; block 0 is still
    // acknowledged.
    if (ymodem_g_mode && number != 0) return true;
    const int c = link.read_byte(kAnswerTenths);
    if (c == kAck) return true;
    bool garbled = false;
    if (c == kNak) {
      batch_message("  NAK sur ce bloc là..."_cp437);
    } else if (c == kCrcRequest) {
      if (first) b.crc = true;
      batch_message("  NAK sur ce bloc là..."_cp437);
    } else if (c < 0) {
      batch_message("Time-out sur acquittement Bloc");
    } else if (c == kCan && link.read_byte(1) == kCan) {
      batch_message("Interrompu par le Récepteur"_cp437);
      return false;
    } else {
      garbled = true;
      batch_message(link.bytes_waiting() ? "Gros caca sur l'acquittement :-)"
                                         : "Acquittement tout abîmé :-)"_cp437);
    }
    ++batch_progress.errors;
    batch_show_progress();
    // The rest of a garbled answer is drained first, or each stray byte would be read as an answer
    // and cost an attempt.
    if (garbled && !resynchronise(b)) return false;
  }
  batch_message("   TROP D'ERREURS");
  return false;
}

}  // namespace

int batch_wait_start(BatchSender& b) {
  int cans = 0;
  for (;;) {
    const int c = b.s.link->read_byte(kAnswerTenths);
    if (c < 0) {
      batch_message("Time-Out sur Paquet d'init.");
      return -1;
    }
    if (c == kCan) {
      if (++cans >= 2) return -1;
      continue;
    }
    // Any other byte breaks the run, so only two CANs in a row cancel.
    cans = 0;
    if (c == kNak) {
      b.crc = false;
      return c;
    }
    if (c == kCrcRequest || c == kStreamRequest) {
      b.crc = true;
      if (c == kStreamRequest) ymodem_g_mode = true;
      return c;
    }
    if (c == zm::kZpad) {
      // The ZPAD opens a ZMODEM header, so it is given back for receive_header to find.
      b.s.pushed_back = c;
      return c;
    }
  }
}

bool ymodem_send_header_block(BatchSender& b) {
  return send_block(b, 0, b.file.header, 128, true);
}

FileSent ymodem_send_data(BatchSender& b) {
  SendFile& f = b.file;
  for (;;) {
    const int c = b.s.link->read_byte(kAnswerTenths);
    if (c < 0) return FileSent::failed;
    if (c == kCan) {
      batch_message("Interrompu par l'autre côté"_cp437);
      return FileSent::failed;
    }
    if (c == kNak || c == kCrcRequest || c == kStreamRequest) {
      b.crc = c != kNak;
      break;
    }
  }
  uint8_t number = 1;
  int32_t sent = 0;
  uint8_t block[1024];
  bool first = true;
  for (;;) {
    // With 896 bytes or fewer left, short blocks carry less padding. A file of 1900 bytes goes as
    // one block of 1024, then 876 bytes in seven of 128; one of 2000 goes as two of 1024.
    const size_t size = sent + 896 >= f.length ? 128 : 1024;
    const int32_t got = pc::dos_read(f.handle, block, static_cast<uint32_t>(size));
    if (got < 0) return FileSent::failed;
    if (got == 0) break;
    // A short read is filled up to the block size, while sent counts only the file's own bytes.
    std::memset(block + got, kSub, size - static_cast<size_t>(got));
    if (!send_block(b, number, block, size, first)) return FileSent::failed;
    first = false;
    ++number;
    sent += got;
    batch_progress.position = sent;
    batch_show_progress();
  }
  pc::dos_close(f.handle);
  f.handle = pc::kDosNoHandle;
  // A streamed last block may still be queued: only an acknowledged one
  // leaves the queue empty for the flush.
  if (!ymodem_g_mode) b.s.link->flush_tx();
  // Any answer but ACK, a NAK or silence included, brings another EOT, ten at most.
  for (int i = 0; i < kEotTries; ++i) {
    send_byte(b, kEot);
    if (b.s.link->read_byte(kAnswerTenths) == kAck) return FileSent::done;
  }
  batch_message("Aucune réponse à l'EOT"_cp437);
  return FileSent::failed;
}
