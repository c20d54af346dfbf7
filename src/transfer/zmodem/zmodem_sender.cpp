// ZMODEM send of one file: ZFILE and its answers, the data phase with
// ZCRCG streaming, ZCRCW waits and repositioning, ZEOF; the handshake on
// the receiver's capabilities; the end of the session.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "serial/line_settings.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_sender.h"
#include "transfer/file_crc.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"
#include "transfer/zmodem/zmodem_receiver.h"

size_t zmodem_block_length = 128;

namespace {

using namespace zm;

constexpr int kHandshakeHeaders = 10;
constexpr int kZsinitTries = 20;
constexpr int kClosingTries = 10;
constexpr int kCommandErrors = 10;
// Answers to ZEOF that could not be read before the send gives up.
constexpr int kEofRetries = 10;
constexpr int kZrinitWaitTenths = 50;
constexpr int kXoffWaitTenths = 100;
constexpr int kMaxInterruptions = 3;
constexpr int kUnexpectedHeaders = 20;  // in a row, as the receiver's error budget
// Subpacket end, CRC and a few escapes on top of the data.
constexpr size_t kSubpacketFraming = 48;
constexpr uint8_t kZcommandType = kZcommand;

void close_file(BatchSender& b) {
  if (b.file.handle != pc::kDosNoHandle) pc::dos_close(b.file.handle);
  b.file.handle = pc::kDosNoHandle;
}

size_t block_for_speed(size_t block, uint32_t speed) {
  if (block < 1024) {
    if (speed >= 2400)
      block = 1024;
    else if (speed >= 1200)
      block = 512;
    else if (speed > 300)
      block = 256;
  }
  return block;
}

bool send_zsinit(BatchSender& b) {
  for (int i = 0; i < kZsinitTries; ++i) {
    uint8_t header[4] = {0, 0, 0, 0};
    if (b.s.escape_controls) header[kZf0] = kEscCtl;
    send_hex_header(b.s, kZsinit, header);
    // Data after a hex header carry a CRC-16, whatever the session uses.
    const int crc_kind = b.s.tx_crc_kind;
    b.s.tx_crc_kind = kCrc16;
    send_data(b.s, nullptr, 0, kZcrcw);
    b.s.tx_crc_kind = crc_kind;
    const int type = receive_header(b.s);
    if (type == kZack) return true;
    if (type == kZcan) return false;
  }
  return false;
}

// The file read 64 KB at a time, a subpacket's bytes taken from what was
// read: one system call for 64 subpackets instead of one each. A
// reposition seeks and throws the rest away.
class ReadAhead {
 public:
  explicit ReadAhead(int handle) : handle_(handle), bytes_(kSize) {}
  void restart() { at_ = count_ = 0; }
  // Up to `want` bytes from the file's position, fewer only at its end,
  // as dos_read gives them; -1 on a read error before any byte.
  int32_t take(uint8_t* out, uint32_t want) {
    uint32_t done = 0;
    while (done < want) {
      if (at_ == count_) {
        const int32_t got = pc::dos_read(handle_, bytes_.data(), kSize);
        if (got <= 0) return done > 0 || got == 0 ? static_cast<int32_t>(done) : -1;
        at_ = 0;
        count_ = static_cast<uint32_t>(got);
      }
      const uint32_t n = std::min(want - done, count_ - at_);
      std::memcpy(out + done, bytes_.data() + at_, n);
      at_ += n;
      done += n;
    }
    return static_cast<int32_t>(done);
  }

 private:
  static constexpr uint32_t kSize = 64 * 1024;
  int handle_;
  std::vector<uint8_t> bytes_;
  uint32_t at_ = 0;
  uint32_t count_ = 0;
};

// What a header seen during the data phase asks of the sender.
enum class Next { go_on, reposition, file_done, fail };

Next answer_to(BatchSender& b, int type) {
  for (int unexpected = 0;; ++unexpected) {
    switch (type) {
      case kZrpos:
        // What still waits in the transmit queue lies past the position
        // asked for: sending it would only waste line time.
        b.s.link->flush_tx();
        return Next::reposition;
      case kZack:
        return Next::go_on;
      case kZrinit:
      case kZskip:
        close_file(b);
        return Next::file_done;
      case kZabort:
      case kZfin:
      case kZcan:
      case kTimeout:
        ++batch_progress.errors;
        return Next::fail;
      default:
        ++batch_progress.errors;
        // A receiver that only ever answers with what the data phase has no
        // use for makes no progress: it is not answered for ever.
        if (unexpected == kUnexpectedHeaders) return Next::fail;
        send_hex_position(b.s, kZnak, 0);
        type = receive_header(b.s);
    }
  }
}

// Bytes from the receiver while data streams: XOFF holds the sender, a
// header start is read, XON alone is let go (it ends every hex header but
// ZACK's and ZFIN's: counted, each repositioning would bring the sender
// closer to waiting after every subpacket), anything else is a line
// disturbance.
Next look_at_receiver(BatchSender& b, int& interruptions, bool& header_seen) {
  ZmLink& link = *b.s.link;
  while (link.bytes_waiting()) {
    const int c = link.read_byte(0);
    if (c < 0) break;
    if ((c & 0x7F) == kXoff) {
      for (int w = link.read_byte(kXoffWaitTenths); w >= 0 && (w & 0x7F) != kXon;
           w = link.read_byte(kXoffWaitTenths)) {
      }
    } else if (c == kCan || c == kZpad) {
      b.s.pushed_back = c;
      const int type = receive_header(b.s);
      if (type == kZack) continue;
      header_seen = true;
      return answer_to(b, type);
    } else if ((c & 0x7F) != kXon) {
      ++interruptions;
    }
  }
  return Next::go_on;
}

void show_remaining_bytes(int32_t remaining) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld  ", static_cast<long>(remaining));
  transfer_value(kBatchCol, kBatchRemainingRow, text, 8);
}

// The window follows the bytes as they leave the transmit queue.
void show_sending(BatchSender& b, bool all_received = false) {
  batch_progress.in_flight = all_received ? 0 : static_cast<int32_t>(b.s.link->tx_pending());
  batch_show_progress();
  show_remaining_bytes(b.file.length - batch_shown_position());
}

FileSent data_phase(BatchSender& b, uint32_t position) {
  SendFile& f = b.file;
  ZmLink& link = *b.s.link;
  link.while_waiting = [&b] {
    if (progress_refresh_due()) show_sending(b);
  };
  struct Unhook {
    ZmLink& link;
    ~Unhook() { link.while_waiting = nullptr; }
  } unhook{link};
  batch_show_crc_kind(b.s.tx_crc_kind, b.s.var_headers);
  int interruptions = 0;
  bool after_reposition = false;
  uint8_t block[kMaxSubpacket];
  ReadAhead file(f.handle);
  for (;;) {
    if (pc::dos_seek(f.handle, position, 0) != static_cast<int64_t>(position))
      return FileSent::failed;
    file.restart();
    send_binary_position(b.s, kZdata, position);
    bool at_end = false;
    bool frame_open = true;
    Next next = Next::go_on;
    uint32_t since_wait = 0;
    while (frame_open) {
      const int32_t got = file.take(block, static_cast<uint32_t>(zmodem_block_length));
      if (got < 0) return FileSent::failed;
      const auto n = static_cast<uint32_t>(got);
      at_end = n < zmodem_block_length || position + n >= static_cast<uint32_t>(f.length);
      since_wait += n;
      uint8_t end = kZcrcg;
      if (at_end)
        end = kZcrce;
      else if (interruptions > kMaxInterruptions || after_reposition ||
               (b.rx_buffer && since_wait + zmodem_block_length > b.rx_buffer))
        end = kZcrcw;
      send_data(b.s, block, n, end);
      after_reposition = false;
      position += n;
      batch_progress.position = static_cast<int32_t>(position);
      show_sending(b);
      if (end == kZcrce) break;
      bool header_seen = false;
      if (end == kZcrcw) {
        since_wait = 0;
        next = answer_to(b, receive_header(b.s));
        header_seen = true;
      } else {
        // Streaming: the next subpacket is queued once it fits, unless the
        // receiver spoke first.
        b.s.link->wait_room_or_input(zmodem_block_length + kSubpacketFraming);
        next = look_at_receiver(b, interruptions, header_seen);
        // A header other than ZACK ends the frame before it is acted on.
        if (header_seen && next != Next::go_on) send_data(b.s, block, 0, kZcrce);
      }
      if (!header_seen) continue;
      if (next == Next::fail) return FileSent::failed;
      if (next == Next::file_done) return FileSent::done;
      if (next == Next::reposition) {
        position = b.s.rx_position;
        after_reposition = true;
        frame_open = false;
      } else if (end == kZcrcw) {
        frame_open = false;  // a ZCRCW frame goes on under a new header
      }
    }
    if (!at_end || after_reposition) continue;
    send_binary_position(b.s, kZeof, position);
    int unread_answers = 0;
    for (bool waiting = true; waiting;) {
      const int type = receive_header(b.s);
      switch (type) {
        // The answer was damaged or lost on the way: ZEOF goes again, the
        // receiver answers it again (ZRINIT once it has the file).
        case kError:
        case kGarbage:
        case kZnak:
        case kTimeout:
          ++batch_progress.errors;
          if (++unread_answers > kEofRetries) {
            close_file(b);
            return FileSent::failed;
          }
          send_binary_position(b.s, kZeof, position);
          break;
        case kZrpos:
          b.s.link->flush_tx();
          position = b.s.rx_position;
          after_reposition = true;
          waiting = false;
          break;
        case kZrinit:
          show_sending(b, true);
          close_file(b);
          return FileSent::done;
        case kZskip:
          close_file(b);
          return FileSent::done;
        case kZack:
          if (b.s.rx_position == position) send_binary_position(b.s, kZeof, position);
          break;
        default:
          close_file(b);
          return FileSent::failed;
      }
    }
  }
}

}  // namespace

bool zmodem_sender_handshake(BatchSender& b) {
  for (int i = 0; i < kHandshakeHeaders; ++i) {
    const int type = receive_header(b.s);
    switch (type) {
      case kZrinit: {
        const uint8_t flags = b.s.rx_header[kZf0];
        if (b.s.rx_header[kZf1] & kCanVhdr) b.s.var_headers = true;
        b.s.tx_crc_kind = b.crc32_wanted && (flags & kCanFc32) ? kCrc32 : kCrc16;
        if (flags & kEscCtl) b.s.escape_controls = true;
        b.rx_buffer = b.s.rx_header[kZp0] | uint32_t{b.s.rx_header[kZp1]} << 8;
        zmodem_block_length = block_for_speed(zmodem_block_length, b.s.link->speed());
        if (b.rx_buffer && zmodem_block_length > b.rx_buffer) zmodem_block_length = b.rx_buffer;
        if (b.zf2 && (flags & kCanRle) && b.s.tx_crc_kind == kCrc32)
          b.s.tx_crc_kind = kCrc32Rle;
        else
          b.zf2 = 0;
        b.zmodem_seen = true;
        if (b.s.escape_controls && !(flags & kEscCtl)) return send_zsinit(b);
        return true;
      }
      case kZchallenge:
        send_hex_header(b.s, kZack, b.s.rx_header);
        break;
      case kZcommand:
        send_hex_position(b.s, kZrqinit, 0);
        break;
      case kZrqinit:
        if (b.s.rx_header[kZf0] != kZcommandType) send_hex_position(b.s, kZnak, 0);
        break;
      case kZcan:
      case kTimeout:
        return false;
      default:
        send_hex_position(b.s, kZnak, 0);
        break;
    }
  }
  return false;
}

FileSent zmodem_send_file(BatchSender& b) {
  SendFile& f = b.file;
  auto send_zfile = [&] {
    uint8_t header[4];
    header[kZf0] = b.zf0;
    header[kZf1] = b.zf1;
    header[kZf2] = b.zf2;
    header[kZf3] = b.zf3;
    send_binary_header(b.s, kZfile, header);
    send_data(b.s, f.header, f.header_length, kZcrcw);
  };
  send_zfile();
  const int timeout = b.s.rx_timeout_tenths;
  int type = receive_header(b.s);
  for (int zrinits = 0;;) {
    switch (type) {
      case kZrinit:
        // Sent before our ZFILE arrived: the answer to it comes next, or
        // the ZFILE was lost and goes again.
        if (++zrinits > kHandshakeHeaders) return close_file(b), FileSent::failed;
        b.s.rx_timeout_tenths = kZrinitWaitTenths;
        type = receive_header(b.s);
        b.s.rx_timeout_tenths = timeout;
        if (type == kTimeout || type == kZrinit) {
          send_zfile();
          type = receive_header(b.s);
        }
        continue;
      // The receiver could not read our ZFILE (its ZNAK), or its answer
      // came damaged: the ZFILE goes again.
      case kZnak:
      case kError:
      case kGarbage:
        if (++zrinits > kHandshakeHeaders) return close_file(b), FileSent::failed;
        send_zfile();
        type = receive_header(b.s);
        continue;
      case kZskip:
      case kZferr:
        close_file(b);
        return FileSent::done;
      case kZrpos: {
        batch_message("  Envoi en cours...");
        const uint32_t position = b.s.rx_position;
        if (position > 0) {
          batch_progress.resume_offset = static_cast<int32_t>(position);
          char note[40];
          std::snprintf(note, sizeof note, "Reprise à %ld Octets"_cp437,
                        static_cast<long>(position));
          batch_note(note);
        }
        const FileSent sent = data_phase(b, position);
        close_file(b);
        return sent;
      }
      case kZcrc: {
        uint32_t crc = 0;
        const uint32_t count = b.s.rx_position ? b.s.rx_position : static_cast<uint32_t>(f.length);
        file_crc32(f.handle, count, crc);
        send_hex_position(b.s, kZcrc, crc);
        type = receive_header(b.s);
        continue;
      }
      default:
        close_file(b);
        return FileSent::failed;
    }
  }
}

void zmodem_end_session(BatchSender& b) {
  for (int i = 0; i < kClosingTries; ++i) {
    send_hex_position(b.s, kZfin, 0);
    const int type = receive_header(b.s);
    if (type == kZfin) {
      const uint8_t over[] = {'O', 'O'};
      b.s.link->send(over, sizeof over);
      return;
    }
    if (type == kZcan || type == kTimeout) return;
  }
}

bool zmodem_send_command(BatchSender& b, const char* text) {
  if (!zmodem_sender_handshake(b)) return false;
  b.s.rx_timeout_tenths = 100;
  b.s.var_headers = false;
  uint8_t header[4] = {0, 0, 0, 0};
  send_binary_header(b.s, kZcommand, header);
  size_t length = 0;
  while (text[length]) ++length;
  send_data(b.s, reinterpret_cast<const uint8_t*>(text), length + 1, kZcrcw);
  for (int errors = 0; errors < kCommandErrors;) {
    switch (receive_header(b.s)) {
      case kZrqinit:
        batch_message("Commande Non Supportée ici."_cp437);
        break;
      case kZrinit:
        break;
      case kZcompl:
        zmodem_end_session(b);
        return true;
      case kZskip:
      case kZabort:
      case kZfin:
      case kZrpos:
      case kZcan:
        return false;
      default:
        ++errors;
    }
  }
  return false;
}
