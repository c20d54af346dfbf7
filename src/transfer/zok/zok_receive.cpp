// ZOK receive: the fields line after the start text, resume of a partial
// file over 3000 bytes, the disk-space check, packets acknowledged or
// asked again, the file's date at the end.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/timing.h"
#include "config/config_block.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "transfer/download_file.h"
#include "transfer/file_crc.h"
#include "transfer/line_output.h"
#include "transfer/menus/status_window.h"
#include "transfer/rle.h"
#include "transfer/zok/zok.h"
#include "transfer/zok/zok_codec.h"
#include "transfer/zok/zok_marks.h"

namespace {

constexpr int32_t kResumeMinimum = 3000;
constexpr KeyCode kCtrlX = 24;
const TransferStatusWindow& window = zok_window;

struct ZokHeader {
  long size = 0;
  char name[kNameBufferSize] = {};
  unsigned long stamp = 0;
  int level = 0;
  int compressed = 0;
  bool offers_marks = false;
};

// "%ld %s %lx %x %x %d", and the marks word from a sender that offers
// them: the name is cut to the buffer, the fields after a missing one keep
// their defaults.
bool parse_header(const char* line, ZokHeader& h) {
  char format[48];
  std::snprintf(format, sizeof format, "%%ld %%%ds %%lx %%*x %%x %%d %%7s", kNameBufferSize - 1);
  unsigned level = 0;
  char word[8] = {};
  const int fields =
      std::sscanf(line, format, &h.size, h.name, &h.stamp, &level, &h.compressed, word);
  h.level = static_cast<int>(level & 0xFF);
  h.offers_marks = fields == 6 && std::strcmp(word, kZokMarksWord) == 0;
  return fields >= 2 && h.size >= 0 && h.size <= INT32_MAX;
}

void refuse(const char* message) {
  line_write_text("?\r");
  window.message(message);
  alarm_beep(2);
  delay_ms(2000);
}

void send_paced(const char* text) {
  for (; *text; ++text) {
    delay_ms(10);
    line_put(static_cast<uint8_t>(*text));
  }
}

uint64_t free_bytes_for(const char* folder) {
  // The drive before ':' in the folder, else the current one.
  const char* colon = std::strchr(folder, ':');
  if (colon) {
    char drive[3] = {folder[0], ':', 0};
    return pc::dos_free_bytes(drive);
  }
  return pc::dos_free_bytes(folder[0] ? folder : ".");
}

// A receive under way.
struct Receive {
  DownloadFile& file;  // under its partial name until whole
  int32_t size;
  int32_t offset;     // kept from an earlier receive
  int32_t received;   // the file's length so far
  uint64_t start_us;  // transfer_clock_us
  unsigned long stamp;
  bool marked;
  ZokCodec codec;
  int packet_number = 0;
  // A plain sender was asked for a packet again, or sent more than the
  // file: it may have sent one twice or skipped one (its packets carry no
  // position), and nothing tells which.
  bool unsure = false;
};

// The file keeps its partial name (a resume finds it again), or is
// removed when `keep` is false.
void end_with(Receive& r, const char* message, int beeps, bool keep = true) {
  download_abandon(r.file, keep);
  window.message(message);
  alarm_beep(beeps);
  delay_ms(2000);
}

// The file is whole and right: it takes its name, the sender is told, the
// window says so.
void received_whole(Receive& r) {
  if (r.stamp != 0) {
    const std::time_t when = static_cast<std::time_t>(r.stamp);
    std::tm local_time{};
    if (localtime_r(&when, &local_time)) set_file_time(r.file.handle, local_time);
  }
  if (!download_finish(r.file)) {
    zok_send_break();
    return end_with(r, "Erreur Ecriture fichier!", 2);
  }
  line_write_text("#\r");
  window.message("Réception Parfaite !"_cp437);
  alarm_beep(3);
  delay_ms(2000);
}

void show_received(Receive& r) {
  char number[24];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(r.size - r.received));
  transfer_value(kValueColumn, kRemainingRow, number, kRemainingWidth);
  const int32_t speed = show_speed(r.start_us, transfer_clock_us(), r.received - r.offset);
  if (speed > 0) zok_current_speed = speed;
  zok_progress.bytes_done = r.received - r.offset;
  show_remaining(zok_current_speed, r.size - r.received, 0);
}

// Writes `count` bytes at the end of the file; false (the receive ended)
// when the disk did not take them whole.
bool write_bytes(Receive& r, const uint8_t* bytes, int32_t count) {
  if (count > 0 && pc::dos_write(r.file.handle, bytes, static_cast<uint32_t>(count)) != count) {
    // A file the disk did not take whole is not reported as received.
    zok_send_break();
    end_with(r, "Erreur Ecriture fichier!", 2);
    return false;
  }
  r.received += count;
  show_received(r);
  return true;
}

void ask_again(Receive& r) {
  char text[40];
  if (r.marked) {
    zok_format_answer(text, false, r.received);
    line_write_text(text);
  } else {
    line_write_text("?\r");
    r.unsure = true;
  }
  std::snprintf(text, sizeof text, "Paquet %d Redemandé"_cp437, r.packet_number);
  window.message(text);
  --r.packet_number;
}

// A marked end line: the sender's CRC-32 of the file against the file
// this side holds. False when the line was damaged (it is asked again).
bool check_whole_file(Receive& r, const char* line) {
  uint32_t sent_crc = 0, kept_crc = 0;
  if (!zok_parse_end_line(line, sent_crc)) {
    ask_again(r);
    return false;
  }
  if (r.received == r.size && file_crc32(r.file.handle, static_cast<uint32_t>(r.size), kept_crc) &&
      kept_crc == sent_crc) {
    received_whole(r);
    return true;
  }
  // A wrong file is not kept: resumed, it would stay wrong.
  zok_send_break();
  end_with(r, "Fichier erroné !"_cp437, 2, false);
  return true;
}

// One good packet's bytes: a plain packet goes at the end of the file; a
// marked one where its mark says, any part the file already holds
// skipped, and it is asked again when it starts beyond the file.
bool take_packet(Receive& r, const uint8_t* bytes, int count, int32_t mark) {
  if (r.marked && mark > r.received) {
    ask_again(r);
    return true;
  }
  int32_t skip = r.marked ? r.received - mark : 0;
  if (skip > count) skip = count;
  int32_t fresh = count - skip;
  if (fresh > r.size - r.received) {
    fresh = r.size - r.received;
    if (!r.marked) r.unsure = true;
  }
  if (r.marked) {
    char answer[16];
    zok_format_answer(answer, true, r.received + fresh);
    line_write_text(answer);
    if (fresh == 0) --r.packet_number;  // one this side had already
  } else {
    line_write_text("!\r");
  }
  return write_bytes(r, bytes + skip, fresh);
}

// A sender that takes marks is told of the user's stop (as
// zok_read_line does): it would otherwise send its line again into this
// terminal until its time-out. Not once the caller is gone.
void tell_user_stop(const Receive& r) {
  if (r.marked && port_carrier(line_settings.port)) zok_send_break();
}

void receive_packets(Receive& r) {
  static uint8_t data[kZokDataRoom + 8];
  static uint8_t expanded[kZokDataRoom + 8];
  for (;;) {
    ++r.packet_number;
    char text[40];
    std::snprintf(text, sizeof text, " Reçoit le Paquet N°%d"_cp437, r.packet_number);
    window.message(text);
    const int length = zok_read_line(0);
    if (length == 0) {
      download_abandon(r.file, true);
      return;
    }
    if (key_waiting() && get_key() == kCtrlX) {
      tell_user_stop(r);
      drain_line_after_stop();
      end_with(r, "Abandon utilisateur", 1);
      return;
    }
    if (r.marked && zok_is_end_line(zok_line_buffer)) {
      if (check_whole_file(r, zok_line_buffer)) return;
      continue;
    }
    if (std::strcmp(zok_line_buffer, "@@!@@") == 0) {
      // An end line before the announced size (a new sender's start text
      // reaching a receive whose sender gave up), or a bare one where the
      // file's check was agreed, is no perfect reception; nor is a file
      // from a plain sender that may have written a packet twice. The "#"
      // that would tell the sender so is not sent.
      if (r.received < r.size || r.marked) return end_with(r, "Fichier incomplet !", 2);
      if (r.unsure) return end_with(r, "Réception douteuse !"_cp437, 2);
      return received_whole(r);
    }
    int count = zok_decode_line(r.codec, zok_line_buffer, length, data);
    const uint8_t* payload = data;
    int32_t mark = 0;
    if (r.marked) {
      if (count <= kZokMarkSize) count = 0;
      mark = zok_get_mark(data);
      payload += kZokMarkSize;
      count -= count > 0 ? kZokMarkSize : 0;
    }
    if (count > 0 && r.codec.compress) {
      count = rle_expand(count, payload, expanded, kZokDataRoom);
      payload = expanded;
    }
    if (count <= 0) {
      ask_again(r);
      continue;
    }
    if (!take_packet(r, payload, count, mark)) return;
  }
}

void run_receive() {
  window.message("Réception Entête"_cp437);
  const int got = zok_read_line(0);
  if (got == 0) return;
  ZokHeader h;
  if (!parse_header(zok_line_buffer, h)) return refuse("Pas pu créer Fichier!"_cp437);
  char short_name[kShortNameSize];
  received_name(h.name, short_name);
  for (char* c = short_name; *c; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  char local[kNameBufferSize];
  if (!pc::dos_confine_remote_name("", short_name, local, sizeof local))
    return refuse("Pas pu créer Fichier!"_cp437);
  // Received under its partial name; a taken name gives a numbered one.
  static DownloadFile file;
  file = DownloadFile{};
  if (!download_open(file, config.download_dir, local, config.zok_resume))
    return refuse("Pas pu créer Fichier!"_cp437);
  pc::dos_confine_remote_name(config.download_dir, file.name, transfer_file_name, kNameBufferSize);
  put_text_at(kValueColumn, kNameRow, file.name, kAttrValue);
  char number[24];
  std::snprintf(number, sizeof number, "%ld", h.size);
  transfer_value(kValueColumn, kSizeRow, number, kRemainingWidth);
  const int32_t size = static_cast<int32_t>(h.size);

  int32_t offset = 0;
  if (config.zok_resume && file.kept > kResumeMinimum) {
    offset = file.kept;
    put_text_at(20, 23, "*  Reprise du Transfert  *", 0x0C);
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(size - offset));
    transfer_value(kValueColumn, kRemainingRow, number, kRemainingWidth);
  } else if (file.kept > 0 && !download_restart(file)) {
    return refuse("Pas pu créer Fichier!"_cp437);
  }
  if (static_cast<uint64_t>(size > offset ? size - offset : 0) >
      free_bytes_for(config.download_dir)) {
    download_abandon(file, offset > 0);
    return refuse("Pas de place disque !");
  }

  ZokCodec codec;
  codec.level = h.level;
  codec.crc = h.level > 0;
  codec.compress = h.compressed == 1;
  put_text_at(kValueColumn, kCheckRow, zok_level_text(h.level, false), kAttrValue);
  if (codec.compress) put_text_at(35, 22, " Compress ", kAttrTitle);

  // Marks need the acceptance's offset field, which only levels above 1 read.
  const bool marked = h.offers_marks && h.level > 1;
  line_put('!');
  if (codec.crc) send_paced("03");
  if (offset > 0 || marked) {
    std::snprintf(number, sizeof number, " %ld", static_cast<long>(offset));
    send_paced(number);
  }
  if (marked) {
    line_put(' ');
    line_write_text(kZokMarksWord);
  }
  line_put('\r');

  zok_current_speed = zok_speed_estimate();
  show_remaining(zok_current_speed, size - offset, 0);
  Receive r{file, size, offset, offset, transfer_clock_us(), h.stamp, marked, codec};
  zok_progress = ZokProgress{true, r.start_us, 0};
  zok_break_on_user_stop = marked;
  zok_drain_on_user_stop = true;
  receive_packets(r);
  zok_break_on_user_stop = zok_drain_on_user_stop = false;
}

}  // namespace

void zok_receive() {
  window.open(TransferDirection::receive);
  run_receive();
  zok_progress.active = false;
}
