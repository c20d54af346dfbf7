// JMODEM send and receive. A file whose length is a multiple of the block
// size would never see a short read, hence no block flagged last: the
// sender then ends with a block that carries no data and the last-block
// flag, so the receiver closes the file at once instead of timing out and
// deleting it. An empty file is sent the same way.
#include <cstdio>

#include "base/timing.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/jmodem/jmodem_block.h"
#include "transfer/jmodem/jmodem_link.h"
#include "transfer/menus/status_window.h"
#include "transfer/rle.h"
#include "transfer/services.h"

namespace {

constexpr size_t kFirstBlock = 512;
constexpr size_t kBlockStep = 512;
constexpr size_t kSmallestBlock = 64;
constexpr int kTries = 10;
constexpr int kGiveUpCans = 6;

void show_compressed(bool compressed, bool sending) {
  put_text_at(32, 18, compressed ? "OUI" : (sending ? "NON" : "Non"), kAttrValue);
}

void note_speed(JmodemState& j, uint64_t start_us, size_t bytes) {
  const int32_t speed = transfer_speed(start_us, transfer_clock_us(), static_cast<int64_t>(bytes));
  if (speed > 0) j.speed = speed;
}

// One block with its tries; true when acknowledged. `first_try` tells
// whether no retry was needed.
bool send_block(JmodemState& j, const uint8_t* block, size_t length, bool& first_try) {
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (!jmodem_send_bytes(j, block, length)) return false;
    port_flush_rx(line_settings.port);
    // No answer can come before the block has left the queue.
    if (!jmodem_wait_sent(j)) return false;
    int c;
    do {
      c = jmodem_read_answer(j);
    } while (c >= 0 && c != kJmodemAck && c != kJmodemNak && c != kJmodemCan);
    if (j.user_abort) return false;
    if (c == kJmodemAck) {
      first_try = attempt == 1;
      jmodem_message(" Bloc OK.");
      return true;
    }
    if (c == kJmodemCan) return false;
    char text[24];
    std::snprintf(text, sizeof text, "    Retry N°%d"_cp437, attempt);
    jmodem_message(text);
  }
  jmodem_cancel(kGiveUpCans);
  return false;
}

}  // namespace

void jmodem_send(int handle) {
  JmodemState j;
  j.sending = true;
  jmodem_window.open(TransferDirection::send);
  j.file_size = open_file_size(handle);
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(j.file_size));
  transfer_value(kValueColumn, 13, text, 7);
  bool ok = jmodem_synchronise(j);
  if (ok) {
    port_flush_rx(line_settings.port);
    delay_ms(1000);
    jmodem_message(" Envoi en cours...");
  }
  size_t block_size = kFirstBlock;
  static uint8_t data[kJmodemMaxBlock];
  static uint8_t packed[kRleLimit + 4];
  static uint8_t block[kJmodemMaxWire];
  uint8_t number = 0;
  bool last_sent = false;
  while (ok && !last_sent && !j.user_abort) {
    const uint64_t start_us = transfer_clock_us();
    const int32_t got = pc::dos_read(handle, data, static_cast<uint32_t>(block_size));
    if (got < 0) {
      ok = false;
      break;
    }
    const auto n = static_cast<size_t>(got);
    j.bytes += got;
    ++number;
    j.block_number = number;
    const uint8_t last = n < block_size ? kJmodemLast : 0;
    const int packed_length = n ? rle_compress(got, data, packed) : -1;
    size_t length;
    if (packed_length < 0 || static_cast<size_t>(packed_length) >= n) {
      length = jmodem_build_block(block, kJmodemRaw | last, number, data, n);
      show_compressed(false, true);
    } else {
      length = jmodem_build_block(block, kJmodemCompressed | last, number, packed,
                                  static_cast<size_t>(packed_length));
      show_compressed(true, true);
    }
    j.block_length = static_cast<int>(length);
    jmodem_show(j);
    bool first_try = false;
    if (!send_block(j, block, length, first_try)) {
      ok = false;
      break;
    }
    if (first_try) {
      block_size =
          block_size + kBlockStep > kJmodemMaxBlock ? kJmodemMaxBlock : block_size + kBlockStep;
    } else {
      block_size = block_size < 128 ? kSmallestBlock : block_size / 2;
    }
    note_speed(j, start_us, n);
    last_sent = last != 0;
  }
  if (!j.user_abort) jmodem_message(ok ? "Transfert Réussi !"_cp437 : "Transfert Loupé!"_cp437);
  jmodem_show(j);
  if (!j.user_abort) alarm_beep(3);
}

bool jmodem_receive(int handle) {
  JmodemState j;
  jmodem_window.open(TransferDirection::receive);
  const bool synchronised = jmodem_synchronise(j);
  bool ok = synchronised;
  if (ok) jmodem_message("Réception en cours..."_cp437);
  static uint8_t block[kJmodemMaxWire];
  static uint8_t data[kJmodemMaxBlock];
  uint8_t expected = 1;
  bool done = false;
  int tries = kTries;
  while (ok && !done && !j.user_abort) {
    const uint64_t start_us = transfer_clock_us();
    jmodem_show(j);
    // The length word, then the rest of the block.
    size_t length = 0;
    int c = jmodem_read(j);
    int c2 = c < 0 ? -1 : jmodem_read(j);
    bool short_read = c < 0 || c2 < 0;
    if (!short_read) {
      length = static_cast<size_t>(c | c2 << 8);
      block[0] = static_cast<uint8_t>(c);
      block[1] = static_cast<uint8_t>(c2);
      short_read = length < kJmodemOverhead || length > kJmodemMaxWire;
      for (size_t i = 2; !short_read && i < length; ++i) {
        const int b = jmodem_read(j);
        if (b < 0) short_read = true;
        block[i] = static_cast<uint8_t>(b);
      }
    }
    if (j.user_abort) break;
    char text[32];
    const bool intact = !short_read && jmodem_block_intact(block, length);
    // The sender did not get the ACK of the block before and sent it
    // again: acknowledged again, not written twice.
    if (intact && j.block_number > 0 && block[3] == static_cast<uint8_t>(expected - 1)) {
      jmodem_put(kJmodemAck);
      jmodem_message(" Bloc déjà reçu."_cp437);
      continue;
    }
    if (!intact || block[3] != expected) {
      if (short_read) {
        std::snprintf(text, sizeof text, "    Retry N°%d"_cp437, kTries + 1 - tries);
      } else {
        std::snprintf(text, sizeof text, "Mauvais CRC,Retry N°%d"_cp437, kTries + 1 - tries);
      }
      jmodem_refuse_block();
      jmodem_message(text);
      if (--tries <= 0) {
        jmodem_cancel(kGiveUpCans);
        ok = false;
      }
      continue;
    }
    jmodem_message("Bloc OK.");
    tries = kTries;
    jmodem_put(kJmodemAck);
    const uint8_t flags = block[2];
    const int carried = static_cast<int>(length - kJmodemOverhead);
    int n = carried;
    if (flags & kJmodemCompressed) {
      show_compressed(true, false);
      n = rle_expand(carried, block + 4, data, static_cast<int>(sizeof data));
    } else {
      show_compressed(false, false);
      for (int i = 0; i < carried && i < static_cast<int>(sizeof data); ++i) data[i] = block[4 + i];
      if (carried > static_cast<int>(sizeof data)) n = -1;
    }
    if (n < 0 || pc::dos_write(handle, data, static_cast<uint32_t>(n)) != n) {
      jmodem_message(" Erreur d'écriture."_cp437);
      alarm_beep(3);
      ok = false;
      break;
    }
    j.bytes += n;
    j.block_number = expected;
    j.block_length = static_cast<int>(length);
    ++expected;
    note_speed(j, start_us, static_cast<size_t>(n));
    if (flags & kJmodemLast) {
      jmodem_put(kJmodemAck);
      jmodem_message(" Transfert Réussi !"_cp437);
      done = true;
    }
  }
  // After the user's Ctrl-X the rest of the block on its way is taken off
  // the line, the sender (now waiting for its answer) is told with CANs,
  // and what it sent meanwhile goes the same way: no protocol byte is
  // left for the terminal to print.
  if (j.user_abort) {
    drain_line_after_stop();
    if (synchronised) {
      jmodem_cancel(kGiveUpCans);
      drain_line_after_stop();
    }
  }
  jmodem_show(j);
  // The menu removes what came of a failed receive.
  if (!done) jmodem_message("Raté! Fichier détruit."_cp437);
  return done;
}
