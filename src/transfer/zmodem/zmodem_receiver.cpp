#include "transfer/zmodem/zmodem_receiver.h"

#include <cstdio>

#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/crc32.h"
#include "transfer/file_crc.h"

namespace {

using namespace zm;

constexpr int kFirstRounds = 5;
constexpr int kRoundsOnceSeen = 15;
constexpr int kErrorBudget = 20;
constexpr int kClosingTries = 3;
constexpr int kComplTries = 20;
constexpr int kCrcTries = 3;
constexpr size_t kSubpacketMax = 1024;  // file information, commands
constexpr uint8_t kZrinitFlags = kCanFdx | kCanOvio | kCanFc32 | kCanRle;  // 0x2B
constexpr uint8_t kManageMask = 0x1F;

enum class FileEnd { done, failed };

void send_zrinit(ZmodemReceiver& r) {
  uint8_t header[4] = {0, 0, 0, 0};
  header[kZf0] = static_cast<uint8_t>(kZrinitFlags | (r.s.escape_controls ? kEscCtl : 0));
  header[kZf1] = kCanVhdr;
  send_hex_header(r.s, kZrinit, header);
}

// ZFIN back, then the sender's "OO" (which lrzsz may leave out).
void closing_exchange(ZmodemReceiver& r) {
  for (int i = 0; i < kClosingTries; ++i) {
    r.s.link->flush_tx();
    r.s.link->flush_rx();
    send_hex_position(r.s, kZfin, 0);
    if (r.s.link->read_byte(100) == 'O') {
      r.s.link->read_byte(1);
      return;
    }
  }
}

// A ZCOMMAND is read and never run: status 0 until the sender ends.
void refuse_command(ZmodemReceiver& r) {
  for (int i = 0; i < kComplTries; ++i) {
    send_hex_position(r.s, kZcompl, 0);
    if (receive_header(r.s) == kZfin) break;
  }
  closing_exchange(r);
}

// The bytes read since the start, while they are kept for a false start.
size_t heard(const ZmodemReceiver& r) {
  size_t count = 0;
  r.s.link->recorded(count);
  return count;
}

// kZfile, kZcompl (the batch ended), or kError.
int handshake(ZmodemReceiver& r) {
  int rounds = r.seen_zmodem ? kRoundsOnceSeen : kFirstRounds;
  for (int round = 0; round < rounds; ++round) {
    const size_t heard_at_round = heard(r);
    send_zrinit(r);
    for (bool again = true; again;) {
      again = false;
      const int type = receive_header(r.s);
      // A start followed by more than a sender's preamble of bytes that
      // hold no header was text, not a sender.
      if (!r.seen_zmodem && r.s.link->record_full()) return kError;
      // A whole round without a byte before any header held: no sender
      // answers the ZRINIT, the start was text on a line now quiet.
      if (!r.seen_zmodem && type == kTimeout && r.s.link->recording() && heard(r) == heard_at_round)
        return kError;
      if (type >= 0 && !r.seen_zmodem) {
        r.seen_zmodem = true;
        r.s.link->stop_recording();
        rounds = kRoundsOnceSeen;
      }
      size_t length = 0;
      switch (type) {
        case kZrqinit:
          if (r.s.rx_header[kZf3] & 0x80) r.s.var_headers = true;
          break;
        case kZsinit: {
          r.s.escape_controls = (r.s.rx_header[kZf0] & kEscCtl) != 0;
          uint8_t attn[kAttnMax + 1] = {};
          if (receive_data(r.s, attn, kAttnMax, length) == kGotCrcw) {
            for (size_t i = 0; i <= kAttnMax; ++i) r.s.attn[i] = i < length ? attn[i] : 0;
            send_hex_position(r.s, kZack, 1);
          } else {
            send_hex_position(r.s, kZnak, 0);
          }
          again = true;
          break;
        }
        case kZfile:
          r.zf0 = r.s.rx_header[kZf0];
          r.zf1 = r.s.rx_header[kZf1];
          r.zf2 = r.s.rx_header[kZf2];
          r.zf3 = r.s.rx_header[kZf3];
          if (r.zf3 & 0x01) r.s.var_headers = true;
          if (receive_data(r.s, r.info, kSubpacketMax, length) == kGotCrcw) {
            r.info_length = length;
            r.info[length] = 0;
            return kZfile;
          }
          send_hex_position(r.s, kZnak, 0);
          again = true;
          break;
        case kZfin:
          closing_exchange(r);
          return kZcompl;
        case kZcompl:
          again = true;
          break;
        case kZcan:
          return kError;
        case kZfreecnt:
          send_hex_position(r.s, kZack, 0xFFFFFFFFu);
          again = true;
          break;
        case kZcommand: {
          uint8_t command[kSubpacketMax];
          if (receive_data(r.s, command, sizeof command, length) == kGotCrcw) {
            refuse_command(r);
            return kZcompl;
          }
          send_hex_position(r.s, kZnak, 0);
          again = true;
          break;
        }
        default:
          break;
      }
    }
  }
  return kError;
}

bool close_file(ZmodemReceiver& r) {
  batch_message("Réception Terminée."_cp437);
  if (!batch_file_finish(r.file)) {
    batch_message("Erreur fermeture fichier");
    return false;
  }
  batch_ready();
  return true;
}

// The part of a file kept for a resume must be the sender's: its CRC is
// asked for, and a file that differs (or a sender that does not answer)
// starts over. A kept part longer than the file also starts over, so no
// stale bytes stay at its end.
bool check_kept_part(ZmodemReceiver& r) {
  BatchFile& f = r.file;
  if (f.resume_offset <= 0) return true;
  bool same = false;
  uint32_t local = 0;
  if (f.length == kUnknownLength || f.resume_offset <= f.length) {
    if (file_crc32(f.handle, static_cast<uint32_t>(f.resume_offset), local)) {
      for (int i = 0; i < kCrcTries && !same; ++i) {
        send_hex_position(r.s, kZcrc, static_cast<uint32_t>(f.resume_offset));
        const int type = receive_header(r.s);
        // A start followed by more than a sender's preamble of bytes that
        // hold no header was text, not a sender.
        if (!r.seen_zmodem && r.s.link->record_full()) return kError;
        // Nobody answered the ZRINIT on a quiet line: no sender is there. One
        // whose answer was lost sends ZRQINIT again, and that starts anew.
        if (!r.seen_zmodem && type == kTimeout) return kError;
        if (type == kZcrc) {
          same = r.s.rx_position == local;
          break;
        }
        if (type == kZcan) return false;
      }
    }
  }
  if (same) return true;
  batch_message("Reprise impossible: du début.");
  return batch_file_restart(f);
}

// With resume on, a whole file already under the name that the sender
// says is its own (same length, same CRC-32) is not received again:
// nothing is left to resume, and a numbered copy would be a duplicate.
bool already_here(ZmodemReceiver& r) {
  char local[kNameBufferSize];
  int32_t length = 0;
  std::time_t time = 0;
  if (!read_received_header(r.info, r.info_length, local, sizeof local, length, time) ||
      length == kUnknownLength)
    return false;
  const int handle = pc::dos_open_entry(config.download_dir, local);
  if (handle == pc::kDosNoHandle) return false;
  uint32_t crc = 0;
  const bool same_length = pc::dos_file_size(handle) == length;
  const bool read = same_length && file_crc32(handle, static_cast<uint32_t>(length), crc);
  pc::dos_close(handle);
  if (!read) return false;
  send_hex_position(r.s, kZcrc, static_cast<uint32_t>(length));
  return receive_header(r.s) == kZcrc && r.s.rx_position == crc;
}

// False when the disk refused the data (a full disk): the file cannot be
// whole, so its receive ends.
bool write_data(ZmodemReceiver& r, const uint8_t* data, size_t length) {
  if (!batch_file_write(r.file, data, length)) {
    batch_message("Erreur d'écriture disque"_cp437);
    return false;
  }
  r.file.received += static_cast<int32_t>(length);
  batch_progress.position = r.file.received;
  batch_progress.in_flight = 0;
  batch_show_progress();
  return true;
}

FileEnd receive_file(ZmodemReceiver& r) {
  const uint8_t management =
      r.local_management ? r.local_management : static_cast<uint8_t>(r.zf1 & kManageMask);
  if (management == kManageAppend && already_here(r)) {
    batch_message("Déjà reçu: sauté."_cp437);
    send_hex_position(r.s, kZskip, 0);
    return FileEnd::done;
  }
  if (open_received_file(r.file, r.info, r.info_length, management) != HeaderResult::opened) {
    send_hex_position(r.s, kZskip, 0);
    return FileEnd::done;
  }
  if (!check_kept_part(r)) return FileEnd::failed;
  BatchFile& f = r.file;
  int budget = kErrorBudget;
  batch_message("Réception Z-Modem en cours."_cp437);
  bool ask_position = true;
  for (;;) {
    if (ask_position) send_hex_position(r.s, kZrpos, static_cast<uint32_t>(f.received));
    ask_position = true;
    const int type = receive_header(r.s);
    switch (type) {
      case kZdata: {
        if (r.s.rx_position != static_cast<uint32_t>(f.received)) {
          if (--budget < 0) return FileEnd::failed;
          send_attn(r.s);
          break;
        }
        batch_show_crc_kind(r.s.rx_crc_kind, r.s.var_headers);
        for (bool more = true; more;) {
          uint8_t data[kMaxSubpacket];
          size_t length = 0;
          const int end = receive_data(r.s, data, sizeof data, length);
          if (end == kGotCan) return FileEnd::failed;
          if (end < 0) {
            ++batch_progress.errors;
            if (--budget < 0) return FileEnd::failed;
            if (end != kTimeout) send_attn(r.s);
            more = false;
            break;
          }
          if (!write_data(r, data, length)) return FileEnd::failed;
          budget = kErrorBudget;
          switch (end) {
            case kGotCrcq:
              send_hex_position(r.s, kZack, static_cast<uint32_t>(f.received));
              break;
            case kGotCrcw:
              send_hex_position(r.s, kZack, static_cast<uint32_t>(f.received));
              ask_position = false;
              more = false;
              break;
            case kGotCrce:
              ask_position = false;
              more = false;
              break;
            default:
              break;
          }
        }
        break;
      }
      // A ZNAK is a bare header (the sender could not read ours): the
      // position goes again at once, no subpacket is awaited after it.
      case kZnak:
      case kTimeout:
        if (--budget < 0) {
          batch_message("  Time-out");
          return FileEnd::failed;
        }
        break;
      case kZfile: {
        uint8_t dropped[kSubpacketMax];
        size_t length;
        receive_data(r.s, dropped, sizeof dropped, length);
        break;
      }
      case kZskip:
        batch_file_abandon(f, true);
        batch_message("Le serveur a Sauté le Fichier."_cp437);
        return FileEnd::done;
      case kZeof:
        if (r.s.rx_position != static_cast<uint32_t>(f.received)) {
          ask_position = false;
          break;
        }
        return close_file(r) ? FileEnd::done : FileEnd::failed;
      case kZcan:
        return FileEnd::failed;
      case kError:
      case kGarbage:
        if (--budget < 0) {
          batch_message("Il y a du garbage dans l'air...");
          return FileEnd::failed;
        }
        send_attn(r.s);
        break;
      default:
        batch_message("Erreur...");
        return FileEnd::failed;
    }
  }
}

}  // namespace

bool zmodem_receive_files(ZmodemReceiver& r) {
  batch_message("   Prêt à Recevoir..."_cp437);
  int type = handshake(r);
  while (type == kZfile) {
    if (receive_file(r) == FileEnd::failed) return false;
    type = handshake(r);
  }
  return type == kZcompl;
}
