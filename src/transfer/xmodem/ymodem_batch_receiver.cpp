#include "transfer/xmodem/ymodem_batch_receiver.h"

#include <algorithm>

#include "pc/cp437.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/crc16.h"
#include "transfer/xmodem/ymodem_batch_bytes.h"

namespace {

using namespace ymodem;

constexpr int kAttempts = 10;
constexpr int kHeaderWaitTenths = 100;
constexpr int kFirstBlockTenths = 130;
constexpr int kNextBlockTenths = 50;
constexpr int kRetryTenths = 40;
constexpr int kInBlockTenths = 100;

enum class Block { good, eot, failed };

void send_byte(YmodemBatchReceiver& y, uint8_t byte) {
  y.s.link->send(&byte, 1);
}

void drain_line(YmodemBatchReceiver& y) {
  while (y.s.link->read_byte(1) >= 0) {
  }
}

// One block, with up to ten attempts. `asking_start`: the answer after a
// failure is the start request again ('C' in CRC mode).
Block receive_block(YmodemBatchReceiver& y, int first_tenths, bool first_of_file, bool asking_start,
                    uint8_t& number, size_t& size) {
  ZmLink& link = *y.s.link;
  int timeout = first_tenths;
  bool last_was_can = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const char* failure = nullptr;
    const int first = link.read_byte(timeout);
    if (first == kSoh || first == kStx) {
      last_was_can = false;
      size = first == kStx ? 1024 : 128;
      const int n = link.read_byte(kInBlockTenths);
      const int complement = n < 0 ? -1 : link.read_byte(kInBlockTenths);
      if (n < 0 || complement < 0) {
        failure = " Time out";
      } else if (n + complement != 255) {
        failure = "Numéro de bloc perdu."_cp437;
      } else {
        size_t got = 0;
        const size_t check_bytes = y.crc ? 2 : 1;
        for (; got < size + check_bytes; ++got) {
          const int c = link.read_byte(kInBlockTenths);
          if (c < 0) break;
          y.block[got] = static_cast<uint8_t>(c);
        }
        if (got < size + check_bytes) {
          failure = " Time out";
        } else if (y.crc) {
          uint16_t crc = 0;
          for (size_t i = 0; i < size + 2; ++i) crc = crc16_update(crc, y.block[i]);
          if (crc != 0) failure = "Mauvais CRC";
        } else {
          uint8_t sum = 0;
          for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + y.block[i]);
          if (sum != y.block[size]) failure = "Mauvais CheckSum";
        }
        number = static_cast<uint8_t>(n);
      }
      if (!failure) return Block::good;
    } else if (first == kEot) {
      return Block::eot;
    } else if (first == kCan) {
      if (last_was_can) {
        batch_message("Interrompu par le serveur");
        return Block::failed;
      }
      last_was_can = true;
      failure = "";
    } else if (first < 0) {
      last_was_can = false;
      failure = first_of_file ? "" : " Time out";
    } else {
      last_was_can = false;
      failure = "Mauvais Entête de Bloc"_cp437;
    }
    if (*failure) batch_message(failure);
    ++batch_progress.errors;
    batch_show_progress();
    if (first != kCan) {
      drain_line(y);
      send_byte(y, asking_start && y.crc ? kCrcRequest : kNak);
    }
    timeout = kRetryTenths;
  }
  return Block::failed;
}

// Block 0; false when the batch cannot go on. An empty name sets `end`.
bool receive_header_block(YmodemBatchReceiver& y, bool& end) {
  ZmLink& link = *y.s.link;
  link.flush_tx();
  link.flush_rx();
  for (;;) {
    send_byte(y, y.crc ? kCrcRequest : kNak);
    uint8_t number = 0;
    size_t size = 0;
    const Block got = receive_block(y, kHeaderWaitTenths, true, true, number, size);
    if (got == Block::failed) return false;
    if (got == Block::eot) {
      batch_message("<EOT> sur un Entête .");
      send_byte(y, kAck);
      link.read_byte(1);
      continue;
    }
    if (number != 0) return false;
    std::fill(y.block + size, y.block + sizeof y.block, 0);
    send_byte(y, kAck);
    end = y.block[0] == 0;
    return true;
  }
}

bool receive_file_blocks(YmodemBatchReceiver& y) {
  BatchFile& f = y.file;
  uint8_t expected = 1;
  int32_t left = f.length;
  send_byte(y, y.crc ? kCrcRequest : kNak);
  bool first = true;
  for (;;) {
    uint8_t number = 0;
    size_t size = 0;
    const Block got =
        receive_block(y, first ? kFirstBlockTenths : kNextBlockTenths, first, first, number, size);
    if (got == Block::failed) return false;
    if (got == Block::eot) {
      // Short of its announced length a file is not whole.
      const bool whole = f.length == kUnknownLength || f.received >= f.length;
      const bool closed = whole && batch_file_finish(f);
      send_byte(y, kAck);
      batch_message("Réception Terminée."_cp437);
      batch_ready();
      return closed;
    }
    if (number == expected) {
      first = false;
      const size_t keep = std::min<size_t>(size, static_cast<size_t>(std::max<int32_t>(left, 0)));
      if (!batch_file_write(f, y.block, keep)) {
        batch_message("Erreur d'écriture disque"_cp437);
        return false;
      }
      left = std::max<int32_t>(left - static_cast<int32_t>(size), 0);
      f.received += static_cast<int32_t>(keep);
      batch_progress.position = f.received;
      batch_show_progress();
      send_byte(y, kAck);
      ++expected;
    } else if (number == static_cast<uint8_t>(expected - 1)) {
      batch_message("Bloc déjà reçu."_cp437);
      send_byte(y, kAck);
    } else {
      batch_message("Erreur de synchronisation.");
      return false;
    }
  }
}

}  // namespace

bool ymodem_receive_files(YmodemBatchReceiver& y) {
  batch_message("   Prêt à Recevoir..."_cp437);
  for (;;) {
    bool end = false;
    if (!receive_header_block(y, end)) return false;
    if (end) return true;
    if (open_received_file(y.file, y.block, 1024, 0) != HeaderResult::opened) return false;
    if (!receive_file_blocks(y)) return false;
  }
}
