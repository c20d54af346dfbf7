// ZOK send: header, the receiver's level and resume offset, packets
// acknowledged one by one (five retries each), the end line.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/timing.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "transfer/file_crc.h"
#include "transfer/line_output.h"
#include "transfer/menus/status_window.h"
#include "transfer/rle.h"
#include "transfer/zok/zok.h"
#include "transfer/zok/zok_codec.h"
#include "transfer/zok/zok_marks.h"

uint16_t zok_sending = 0;

namespace {

constexpr int kMaxRetries = 5;
const TransferStatusWindow& window = zok_window;

void close_file() {
  if (transfer_handle != pc::kDosNoHandle) pc::dos_close(transfer_handle);
  transfer_handle = pc::kDosNoHandle;
}

// The ways the send ends without a confirmed file: false.
bool end_with(const char* message, int beeps) {
  close_file();
  window.message(message);
  alarm_beep(beeps);
  delay_ms(2000);
  return false;
}

// Once the header is accepted the receiver waits for packets with no
// time-out of its own: a sender that gives up tells it with a break line,
// or it would wait for ever and then take the next send's start text for
// the end of this file.
bool give_up(const char* message, int beeps) {
  end_with(message, beeps);
  zok_send_break();
  return false;
}

// zok_read_line failed (its message is shown); the receiver is told unless
// it broke off itself.
bool line_wait_failed() {
  close_file();
  if (zok_line_end != ZokLineEnd::remote_break) zok_send_break();
  return false;
}

// The answer to the header: an acceptance ("!") or a refusal ("?"). Other
// lines (the answering side's modem set-up, an echo) are passed over for
// as long as the header's 5 seconds run from the first one; false when no
// answer came (the message is shown).
bool read_header_answer() {
  constexpr int kHeaderWait_s = 5;
  const uint32_t since = transfer_clock_s();
  for (;;) {
    if (zok_read_line(kHeaderWait_s) == 0) return false;
    if (zok_line_buffer[0] == '!' || zok_line_buffer[0] == '?') return true;
    if (transfer_clock_s() - since > kHeaderWait_s) return true;
  }
}

// Reads the next packet's data: raw bytes, compressed when the codec says
// so. A compressed form too long for a line is made from half as many
// bytes (the rest is read again for the next packet): 1536 bytes compress
// to at most 6144, which every level's line carries.
struct PacketData {
  uint8_t raw[kZokPayload + 8];
  uint8_t coded[kRleLimit + 8];
  uint8_t marked[kZokMarkSize + kRleLimit + 8];  // the mark, then `coded`
  int raw_count = 0;
  int coded_count = 0;
};

// 1 with data, 0 at the end of the file, -1 on a read error. `reserve`
// bytes of the line's data are kept for the packet's mark.
int read_packet(const ZokCodec& codec, int payload, int reserve, PacketData& p) {
  std::memset(p.raw, 0, sizeof p.raw);
  std::memset(p.coded, 0, sizeof p.coded);
  p.raw_count = pc::dos_read(transfer_handle, p.raw, static_cast<uint32_t>(payload));
  if (p.raw_count <= 0) return p.raw_count < 0 ? -1 : 0;
  if (!codec.compress) {
    std::memcpy(p.coded, p.raw, static_cast<size_t>(p.raw_count));
    p.coded_count = p.raw_count;
    return 1;
  }
  for (;;) {
    p.coded_count = rle_compress(p.raw_count, p.raw, p.coded);
    if (p.coded_count >= 0 && p.coded_count <= zok_max_data(codec.level) - reserve) return 1;
    const int keep = p.raw_count / 2;
    pc::dos_seek(transfer_handle, keep - p.raw_count, 1);
    p.raw_count = keep;
    std::memset(p.coded, 0, sizeof p.coded);
  }
}

// A send under way.
struct Send {
  int payload;  // file bytes read for a packet at most
  SendMode mode;
  ZokCodec codec;
  int32_t size;
  int32_t offset;     // where the receiver asked to start
  int32_t position;   // the file bytes the receiver holds
  uint64_t start_us;  // transfer_clock_us
  int number = 1;     // of the packet being sent
};

void show_sending(const Send& t) {
  char text[40];
  std::snprintf(text, sizeof text, " Envoi du Paquet N°%d"_cp437, t.number);
  window.message(text);
}

void show_asked_again(const Send& t) {
  char text[40];
  std::snprintf(text, sizeof text, "Paquet %d Redemandé"_cp437, t.number);
  window.message(text);
}

// The receiver holds `bytes` more of the file.
void show_acknowledged(Send& t, int bytes) {
  const uint64_t now = transfer_clock_us();
  ++t.number;
  t.position += bytes;
  const int32_t remaining = t.size - t.position;
  char number[16];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(remaining));
  transfer_value(kValueColumn, kRemainingRow, number, kRemainingWidth);
  const int32_t speed = show_speed(t.start_us, now, t.position - t.offset);
  if (speed > 0) zok_current_speed = speed;
  zok_progress.bytes_done = t.position - t.offset;
  show_remaining(zok_current_speed, remaining, 0);
}

// After a "?" from a plain receiver, the answers that follow within a
// quiet spell: a packet line cut in two by a damaged byte draws two "?",
// and the second, taken for the answer to the line sent again, would put
// every later answer one packet off. Only more "?" may come; a "!" among
// them could stand for a packet already written, and the send gives up.
bool drain_answers() {
  constexpr int kQuiet_s = 2;
  for (;;) {
    if (zok_read_line(kQuiet_s, true) == 0)
      return zok_line_end == ZokLineEnd::time_out ? true : line_wait_failed();
    if (zok_line_buffer[0] != '?') return give_up("Acquit illisible !", 3);
  }
}

// A receiver without marks: one answer per line, "?" asks for the same
// line again, anything else but "!" is a damaged answer.
bool send_plain(Send& t) {
  static PacketData packet;
  static char line[kZokLineLimit + 8];
  int line_length = 0;
  int retries = 0;
  bool again = false;
  for (;;) {
    if (!again) {
      const int got = read_packet(t.codec, t.payload, 0, packet);
      if (got == 0) break;
      // A file that cannot be read to its end is not reported as sent.
      if (got < 0) return give_up("Erreur Lecture fichier!", 3);
      std::memset(line, 0, sizeof line);
      line_length = zok_encode_line(t.codec, packet.coded, packet.coded_count, line);
      show_sending(t);
    }
    if (!zok_send_packet(line, line_length, t.mode)) return false;
    window.message(" Attente acquittement");
    if (zok_read_line(60) == 0) return line_wait_failed();
    if (zok_line_buffer[0] == '!') {
      show_acknowledged(t, packet.raw_count);
      retries = 0;
      again = false;
      continue;
    }
    // Only "?" asks for the packet again. Anything else is a damaged
    // answer: it may have been the "!" of a packet already written, and
    // sending that packet again would write it twice.
    if (zok_line_buffer[0] != '?') return give_up("Acquit illisible !", 3);
    show_asked_again(t);
    if (++retries > kMaxRetries) return give_up("Plus de 5 Retries !", 3);
    if (!drain_answers()) return false;
    again = true;
  }

  close_file();
  zok_progress.active = false;
  line_write_text("@@!@@\r");
  const bool confirmed = zok_read_line(60) > 0 && zok_line_buffer[0] == '#';
  window.message(confirmed ? "Transfert Reussi !" : "Fichier Envoyé."_cp437);
  alarm_beep(3);
  delay_ms(2000);
  return confirmed;
}

// How long a marked send waits in silence for an answer before it sends
// the line again: a lost answer costs this, not the whole transfer. After
// the answer wait's whole 60 seconds without a line, the send ends.
constexpr int kMarkedWait_s = 10;
constexpr uint32_t kSilenceLimit_s = 60;
// The fewest bytes a packet carries after failed tries.
constexpr int kSmallestPayload = 128;

enum class Outcome : uint8_t { taken, again, failed };

// The answer to a marked line sent from `position`, which the receiver
// holds up to `expected` once it took the line. Answers naming a position
// before it are late ones, for lines sent before, and are passed over. A
// "!" naming a position past `position` (up to `expected`, the end of the
// longest try of the line) is where the receiver's file ends: it goes into
// `taken_to`. `heard_s` is when the last line came.
Outcome await_marked(int32_t position, int32_t expected, bool end_line, uint32_t& heard_s,
                     int32_t& taken_to) {
  for (;;) {
    if (zok_read_line(kMarkedWait_s, true) == 0) {
      if (zok_line_end != ZokLineEnd::time_out) return Outcome::failed;
      if (transfer_clock_s() - heard_s < kSilenceLimit_s) return Outcome::again;
      window.message("Time out");
      alarm_beep(1);
      delay_ms(2000);
      return Outcome::failed;
    }
    heard_s = transfer_clock_s();
    if (end_line && zok_line_buffer[0] == '#') return Outcome::taken;
    const ZokAnswer a = zok_parse_answer(zok_line_buffer);
    if (a.kind == ZokAnswer::Kind::taken && a.position > position && a.position <= expected &&
        !end_line) {
      taken_to = a.position;
      return Outcome::taken;
    }
    const bool asks_this = a.kind == ZokAnswer::Kind::asked_again && a.position == position;
    if (a.kind != ZokAnswer::Kind::unreadable && a.position <= position && !asks_this) continue;
    return Outcome::again;
  }
}

// A receiver that takes marks: each try of a packet is read from the file
// at the position again, with fewer bytes after a failed one (a shorter
// line gets through a noisy line more often), back up to the whole
// payload as tries pass at once; the end line carries the file's CRC-32.
bool send_marked(Send& t) {
  static PacketData packet;
  static char line[kZokLineLimit + 8];
  const int smallest = std::min(kSmallestPayload, t.payload);
  int chunk = t.payload;
  int retries = 0;
  uint32_t heard_s = transfer_clock_s();
  int32_t sent_to = 0;  // the end of the longest try of the packet
  for (;;) {
    if (pc::dos_seek(transfer_handle, t.position, 0) != t.position)
      return give_up("Erreur Lecture fichier!", 3);
    const int got = read_packet(t.codec, chunk, kZokMarkSize, packet);
    if (got == 0) break;
    if (got < 0) return give_up("Erreur Lecture fichier!", 3);
    zok_put_mark(packet.marked, t.position);
    std::memcpy(packet.marked + kZokMarkSize, packet.coded,
                static_cast<size_t>(packet.coded_count) + 3);
    std::memset(line, 0, sizeof line);
    const int length =
        zok_encode_line(t.codec, packet.marked, packet.coded_count + kZokMarkSize, line);
    show_sending(t);
    if (!zok_send_packet(line, length, t.mode)) return false;
    window.message(" Attente acquittement");
    // A longer earlier try may be the one the receiver took.
    sent_to = std::max(sent_to, t.position + packet.raw_count);
    int32_t taken_to = 0;
    const Outcome outcome = await_marked(t.position, sent_to, false, heard_s, taken_to);
    if (outcome == Outcome::failed) return line_wait_failed();
    if (outcome == Outcome::taken) {
      show_acknowledged(t, taken_to - t.position);
      sent_to = 0;
      if (retries == 0) chunk = std::min(t.payload, chunk * 2);
      retries = 0;
      continue;
    }
    show_asked_again(t);
    if (++retries > kMaxRetries) return give_up("Plus de 5 Retries !", 3);
    chunk = std::max(smallest, chunk / 2);
  }

  uint32_t crc = 0;
  if (!file_crc32(transfer_handle, static_cast<uint32_t>(t.size), crc))
    return give_up("Erreur Lecture fichier!", 3);
  close_file();
  zok_progress.active = false;
  char end_line[24];
  zok_format_end_line(end_line, crc);
  for (int tries = 0;; ++tries) {
    line_write_text(end_line);
    line_put('\r');
    int32_t taken_to = 0;
    const Outcome outcome = await_marked(t.size, t.size, true, heard_s, taken_to);
    if (outcome == Outcome::failed) return line_wait_failed();
    if (outcome == Outcome::taken) break;
    if (tries == kMaxRetries) return give_up("Plus de 5 Retries !", 3);
  }
  window.message("Transfert Reussi !");
  alarm_beep(3);
  delay_ms(2000);
  return true;
}

// True when the receiver confirmed the whole file ("#").
bool run_send(SendMode mode) {
  const int payload = mode == kSendSlow ? kZokSlowPayload : kZokPayload;
  const int32_t size = open_file_size(transfer_handle);
  const long stamp = static_cast<long>(open_file_time(transfer_handle));
  char name[kShortNameSize];
  transfer_name(name, transfer_file_name);
  ZokCodec codec;
  codec.compress = !is_archive_name(name);

  char header[kNameBufferSize + 64];
  std::snprintf(header, sizeof header, "\r@@!@@\r%ld %s %lx 666 %s %d %s\r",
                static_cast<long>(size), name, stamp, "03", codec.compress ? 1 : 0, kZokMarksWord);
  put_text_at(kValueColumn, kNameRow, name, kAttrValue);
  char number[16];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(size));
  transfer_value(kValueColumn, kSizeRow, number, kRemainingWidth);
  zok_current_speed = zok_speed_estimate();
  show_remaining(zok_current_speed, size, 0);
  window.message("Envoi de l'entête"_cp437);
  line_write_text(header);

  if (!read_header_answer()) {
    close_file();
    return false;
  }
  const char* answer = zok_line_buffer;
  if (answer[0] != '!') return end_with("Pas de réponse là bas!"_cp437, 2);
  codec.level = static_cast<int>(std::strtol(answer + 1, nullptr, 16));
  if (!std::isxdigit(static_cast<unsigned char>(answer[1]))) codec.level = 0;
  codec.crc = codec.level >= 1;
  if (codec.level < 1) codec.compress = false;
  if (codec.level == 2) codec.compress = false;
  put_text_at(kValueColumn, kCheckRow, zok_level_text(codec.level, true), kAttrValue);
  if (codec.compress) put_text_at(35, 22, " Compress ", kAttrTitle);

  int32_t offset = 0;
  bool marked = false;
  if (codec.level > 1 && std::strlen(answer) > 3) {
    char* end = nullptr;
    offset = static_cast<int32_t>(std::strtol(answer + 3, &end, 10));
    while (*end == ' ') ++end;
    marked = std::strcmp(end, kZokMarksWord) == 0;
  }
  if (offset < 0) offset = 0;
  int32_t remaining = size;
  if (offset > 0) {
    put_text_at(20, 23, "*  Reprise du Transfert  *", 0x0C);
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(size - offset));
    transfer_value(kValueColumn, kRemainingRow, number, kRemainingWidth);
    if (offset > size) return give_up("Erreur de taille !!!", 3);
    pc::dos_seek(transfer_handle, offset, 0);
    remaining = size - offset;
    show_remaining(zok_current_speed, remaining, 0);
  }

  Send t{payload, mode, codec, size, offset, offset, transfer_clock_us()};
  zok_progress = ZokProgress{true, t.start_us, 0};
  return marked ? send_marked(t) : send_plain(t);
}

}  // namespace

bool zok_send(SendMode mode) {
  zok_sending = 1;
  save_screen();
  window.open(TransferDirection::send);
  const bool sent = run_send(mode);
  zok_progress.active = false;
  close_file();
  restore_screen();
  zok_sending = 0;
  return sent;
}
