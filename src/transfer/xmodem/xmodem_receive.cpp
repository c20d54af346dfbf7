// XMODEM / 1 KB receive: "C" requests with a fall-back to checksum NAKs,
// blocks acknowledged one by one, the padding kept in the file.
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

constexpr int kStartAttempts = 5;
constexpr int kNakAttempts = 5;
constexpr int kMaxTotalErrors = 30;
constexpr int kMaxConsecutiveErrors = 10;

const TransferStatusWindow& window = xmodem_window;

// A Ctrl-X before the first block, counted as the sender's CAN.
bool stopped_at_start = false;

int read_counting_abort_as_can(int periods) {
  const int byte = wait_byte(1, periods);
  if (byte == kWaitUserAbort) stopped_at_start = true;
  return byte == kWaitUserAbort ? kCan : byte;
}

// Error exit: the peer is told with a CAN once the line is quiet.
int fail_with_cancel(const char* message) {
  window.message(message);
  alarm_beep(3);
  purge_line();
  line_put(kCan);
  delay_ms(2000);
  return 0;
}

// The user's stop: the rest of what the sender sends is taken off the
// line until it is quiet, before and after the CAN that tells it, and
// before the notice's pause: no protocol byte reaches the terminal, and
// the drain never outlasts the caller.
int stopped_by_user(const char* message) {
  window.message(message);
  alarm_beep(3);
  drain_line_after_stop();
  line_put(kCan);
  drain_line_after_stop();
  delay_ms(2000);
  return 0;
}

int fail(const char* message) {
  transfer_end(window, message, 3);
  return 0;
}

bool check_is_good(const uint8_t* data, int size, const uint8_t* check, bool crc_mode) {
  if (crc_mode) return crc16(data, size) == ((check[0] << 8) | check[1]);
  uint8_t sum = 0;
  for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return sum == check[0];
}

}  // namespace

int xmodem_receive(int block_size, int handle) {
  window.open(TransferDirection::receive);
  const bool one_k = block_size == kYmodemBlock;
  if (one_k) show_one_k("1 Ko");
  bool crc_mode = true;
  // Either block length opens the transfer (senders send a short file in
  // 128-byte blocks even in 1 KB mode); an EOT at once is an empty file.
  const auto opens = [](int byte) {
    return byte == kSoh || byte == kStx || byte == kEot || byte == kCan;
  };

  // Start: "C" until the first block comes; then NAKs for a checksum
  // sender (a 1 KB receive keeps CRC and has one NAK try left).
  int last = -1;
  int attempts = 0;
  stopped_at_start = false;
  for (;;) {
    line_put(kCrcRequest);
    last = read_counting_abort_as_can(3);
    if (last == kWaitTimeout) line_put(kCrcRequest);
    if (opens(last)) break;
    if (++attempts >= kStartAttempts) {
      if (!one_k) {
        crc_mode = false;
        show_mode("CheckSum");
        attempts = 0;
      }
      break;
    }
  }
  while (!opens(last)) {
    line_put(kNak);
    last = read_counting_abort_as_can(5);
    if (last == kWaitTimeout) line_put(kNak);
    if (++attempts > kNakAttempts) {
      window.message(" Time out pour moi...");
      line_put(kCan);
      alarm_beep(3);
      delay_ms(2000);
      return 0;
    }
  }
  if (stopped_at_start) return stopped_by_user("Abandon du Transfert");
  if (last == kCan) return fail("Abandon du Transfert");

  uint8_t block[kBlockBuffer];
  uint8_t expected = 1;
  int consecutive_errors = 0;
  int total_errors = 0;
  int32_t received = 0;
  const uint64_t start = transfer_clock_us();
  // The byte that heads what comes next; `ended` holds the result when
  // the receive ends on the way.
  int ended = -1;
  const auto read_header = [&] {
    last = wait_byte(2, 10);
    if (last == kWaitUserAbort) {
      ended = stopped_by_user(" Transfert abandonné"_cp437);
    } else if (last < 0) {
      window.message(" Transfert abandonné"_cp437);
      delay_ms(2000);
      alarm_beep(3);
      ended = 0;
    } else if (last == kCan) {
      ended = fail(" Transfert abandonné"_cp437);
    }
  };
  bool eot_refused = false;
  for (;;) {
    if (last == kCan) {
      purge_line();
      line_put(kCan);
      return fail(" Abandon par serveur");
    }
    // A lone EOT may be a block whose first byte the line lost (block 4's
    // number then reads as EOT): it is refused once, and only the EOT the
    // sender sends again for that NAK ends the file.
    if (last == kEot && !eot_refused) {
      eot_refused = true;
      line_put(kNak);
      read_header();
      if (ended >= 0) return ended;
      continue;
    }
    if (last == kEot) {
      line_put(kAck);
      transfer_end(window, " Réception Terminée"_cp437, 3);
      return 1;
    }
    eot_refused = false;
    if (last != kSoh && last != kStx) return fail("Rien compris.. Abandon.");

    // Number, complement, data and check.
    const int size = last == kSoh ? kXmodemBlock : kYmodemBlock;
    const int count = size + (crc_mode ? 4 : 3);
    std::memset(block, 0, sizeof block);
    for (int i = 0; i < count; ++i) {
      const int byte = wait_byte(2, 10);
      if (byte == kWaitTimeout) return fail_with_cancel("    Time Out !!!");
      if (byte == kWaitUserAbort) return stopped_by_user("Abandon utilisateur !!!");
      block[i] = static_cast<uint8_t>(byte);
      // A long block shows its bytes as they come; a bad one is taken
      // off again by the next count.
      if (progress_refresh_due()) {
        show_number(kRemainingRow, received + i + 1);
        show_speed(start, transfer_clock_us(), received + i + 1);
      }
    }
    const uint8_t* data = block + 2;
    const bool good = check_is_good(data, size, data + size, crc_mode);
    const uint8_t number = block[0];
    // One behind is a repeat also across the wrap from 255 to 0.
    const bool is_new = number == expected;
    const bool repeat = !is_new && (number < expected || number == uint8_t(expected - 1));
    if (!good || (!is_new && !repeat)) {
      if (++total_errors > kMaxTotalErrors) return fail_with_cancel("  Trop d'erreurs !!!");
      if (++consecutive_errors > kMaxConsecutiveErrors)
        return fail_with_cancel("Trop de Retries.Stop.");
      show_number(kCheckRow, total_errors);
      line_put(kNak);
      window.message("  Paquet redemandé."_cp437);
    }
    if (good && is_new) {
      const uint64_t now = transfer_clock_us();
      consecutive_errors = 0;
      ++expected;
      received += size;
      show_number(kRemainingRow, received);
      show_speed(start, now, received);
      if (pc::dos_write(handle, data, size) != size)
        return fail_with_cancel("Erreur Ecriture fichier!");
      line_put(kAck);
      window.message("    Paquet Correct");
    }
    if (repeat) {
      consecutive_errors = 0;
      line_put(kAck);
      window.message(" Bloc déjà reçu."_cp437);
    }
    read_header();
    if (ended >= 0) return ended;
  }
}
