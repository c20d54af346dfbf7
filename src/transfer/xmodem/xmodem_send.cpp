// XMODEM / 1 KB send: the receiver's NAK or "C" picks checksum or CRC;
// each block is sent again on NAK or silence, within one retry budget for
// the whole transfer.
#include <cstring>

#include "base/timing.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "transfer/crc16.h"
#include "transfer/line_output.h"
#include "transfer/services.h"
#include "transfer/xmodem/xmodem.h"
#include "transfer/xmodem/xmodem_bytes.h"

using namespace xmodem;

namespace {

constexpr int kStartTimeouts = 5;

constexpr int kMaxRetries = 10;
constexpr int kMaxErrors = 30;
constexpr int kEotTries = 10;

const TransferStatusWindow& window = xmodem_window;

int fail_with_cancel(const char* message) {
  window.message(message);
  line_put(kCan);
  alarm_beep(3);
  delay_ms(2000);
  return 0;
}

}  // namespace

int xmodem_send(int block_size, int handle) {
  window.open(TransferDirection::send);
  const int32_t file_size = open_file_size(handle);
  show_number(kSizeRow, file_size);
  const bool one_k = block_size == kYmodemBlock;
  if (one_k) show_one_k("1 Ko    ");

  int retries = 0;
  int answer;
  for (;;) {
    answer = wait_byte(1, 5);
    if (answer == kNak || answer == kCrcRequest) break;
    if (answer == kWaitTimeout && ++retries > kStartTimeouts)
      return fail_with_cancel(" Time-out de mon côté"_cp437);
    if (answer == kWaitUserAbort) return fail_with_cancel(" Abandon Utilisateur !");
    if (answer == kCan) return fail_with_cancel("Annulé par le Serveur"_cp437);
  }
  const bool crc_mode = answer == kCrcRequest;
  if (crc_mode && !one_k) show_mode("CRC     ");

  uint8_t block[kBlockBuffer];
  uint8_t number = 1;
  int errors = 0;
  int32_t remaining = file_size;
  int32_t block_data = 0;  // file bytes in the block being sent
  int length = 0;
  bool resend = false;
  const uint64_t start = transfer_clock_us();
  for (;;) {
    if (!resend) {
      std::memset(block, kPad, sizeof block);
      // The 1 KB send ends in 128-byte blocks once no more than 896 bytes
      // are left (as sx -k): a short tail is not padded to a whole 1 KB.
      const int32_t want =
          one_k && remaining > kYmodemBlock - kXmodemBlock ? kYmodemBlock : kXmodemBlock;
      const int32_t got = pc::dos_read(handle, block + 3, static_cast<uint32_t>(want));
      if (got < 0) return fail_with_cancel("Erreur Lecture fichier!");
      if (got == 0) {
        // Done only once an EOT is acknowledged: a receive that never took
        // one drops the file (ours refuses a lone EOT once).
        for (int tries = 0; tries < kEotTries; ++tries) {
          line_put(kEot);
          const int answer = wait_byte(1, 5);
          if (answer == kWaitUserAbort) return fail_with_cancel("Abandon Utilisateur.");
          if (answer == kAck) {
            transfer_end(window, "  Transfert Terminé."_cp437, 3);
            return 1;
          }
        }
        return fail_with_cancel("Aucune réponse à l'EOT"_cp437);
      }
      const int size = got > kXmodemBlock ? kYmodemBlock : kXmodemBlock;
      block[0] = size == kYmodemBlock ? kStx : kSoh;
      block[1] = number;
      block[2] = static_cast<uint8_t>(255 - number);
      const uint8_t* data = block + 3;
      if (crc_mode) {
        const uint16_t crc = crc16(data, size);
        block[3 + size] = static_cast<uint8_t>(crc >> 8);
        block[4 + size] = static_cast<uint8_t>(crc);
        length = size + 5;
      } else {
        uint8_t sum = 0;
        for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
        block[3 + size] = sum;
        length = size + 4;
      }
      remaining -= got;
      block_data = got;
    }
    line_write(block, static_cast<size_t>(length));
    // The block is sent once it has left the queue: the remaining count
    // follows it there, and the wait for its answer starts when the
    // receiver can give one.
    const auto follow = [&](size_t gone) {
      if (!progress_refresh_due()) return;
      const int32_t unsent =
          static_cast<int32_t>(block_data * (length - static_cast<int>(gone)) / length);
      show_number(kRemainingRow, remaining + unsent);
      show_speed(start, transfer_clock_us(), file_size - remaining - unsent);
    };
    if (!wait_line_sent(static_cast<size_t>(length), follow, ctrl_x_pressed))
      return fail_with_cancel("Abandon Utilisateur.");

    answer = wait_byte(1, 5);
    if (answer == kWaitUserAbort) return fail_with_cancel("Abandon Utilisateur.");
    if (answer == kAck) {
      const uint64_t now = transfer_clock_us();
      window.message("  Paquet bien reçu"_cp437);
      ++number;
      show_number(kRemainingRow, remaining);
      show_speed(start, now, file_size - remaining);
      resend = false;
      continue;
    }
    window.message(answer == kNak ? "  Paquet redemandé"_cp437 : "  Paquet Réexpédié"_cp437);
    resend = true;
    show_number(kCheckRow, ++errors);
    if (++retries > kMaxRetries || errors > kMaxErrors)
      return fail_with_cancel("Trop d'erreurs ! Stop.");
  }
}
