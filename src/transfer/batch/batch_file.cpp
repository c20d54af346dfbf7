/*
 * Turns the header of a received file into an open download file, then buffers the data written to
 * it. open_received_file parses the header, picks the local name, opens the file and resets the
 * counters of both the file and the shared batch_progress. Writes then collect in one buffer that
 * goes to disk when it is full, and either finish or abandon ends the file. A failed disk write is
 * remembered in write_failed, so a later finish cannot pass the file off as whole.
 */
#include "transfer/batch/batch_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/timing.h"
#include "config/config_block.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/services.h"

namespace {

// The text after the name's NUL, NUL-terminated.
void header_tail(const uint8_t* info, size_t length, char* out, size_t size) {
  size_t at = 0;
  while (at < length && info[at]) ++at;
  size_t n = 0;
  // The first step skips the NUL. When the name fills the whole block there is none, the loop does
  // not run and the text is empty.
  for (++at; at < length && info[at] && n + 1 < size; ++at) out[n++] = static_cast<char>(info[at]);
  out[n] = 0;
}

}  // namespace

void received_file_name(const uint8_t* info, size_t length, char name[13]) {
  std::string sent;
  size_t n = 0;
  for (; n < length && info[n]; ++n) sent += static_cast<char>(info[n]);
  // A final dot is dropped only when nothing follows the name: "README." alone becomes "README",
  // but followed by "120 0" it is passed on with its dot.
  const bool has_tail = n + 1 < length && info[n] == 0 && info[n + 1] != 0;
  if (!has_tail && !sent.empty() && sent.back() == '.') sent.pop_back();
  // Only the last part is kept: nothing from the peer names a folder.
  received_name(sent.c_str(), name);
}

bool read_received_header(const uint8_t* info, size_t length, char* local, size_t local_size,
                          int32_t& file_length, std::time_t& file_time) {
  char sent[kShortNameSize];
  received_file_name(info, length, sent);
  file_length = kUnknownLength;
  file_time = 0;
  char tail[128];
  header_tail(info, length, tail, sizeof tail);
  if (*tail) {
    long size = 0;
    unsigned long time = 0;
    unsigned mode = 0;
    // The size is decimal and the time octal: "1000 17 644" gives 1000 bytes and time 15. A
    // missing field, a negative size or one of 2000000000 and more leaves the defaults set above.
    const int got = std::sscanf(tail, "%ld%lo%o", &size, &time, &mode);
    if (got >= 1 && size >= 0 && size < kUnknownLength) file_length = static_cast<int32_t>(size);
    if (got >= 2) file_time = static_cast<std::time_t>(time);
  }
  return pc::dos_confine_remote_name("", sent, local, local_size);
}

HeaderResult open_received_file(BatchFile& file, const uint8_t* info, size_t length,
                                uint8_t management) {
  char local[kNameBufferSize];
  if (!read_received_header(info, length, local, sizeof local, file.length, file.time))
    return HeaderResult::skipped;
  make_download_folder();
  // Tested before the open, which would give the file a numbered name instead of refusing it.
  if (management == kManageProtect && pc::dos_name_taken(config.download_dir, local)) {
    batch_message("ZMPROT: Le fichier existe déjà."_cp437);
    return HeaderResult::skipped;
  }
  batch_note("");
  const bool resume = management == kManageAppend;
  if (!download_open(file, config.download_dir, local, resume)) {
    // Said on the window, or a missing download folder would skip every
    // file of an automatic receive with nothing shown.
    batch_message(" Impossible d'ouvrir ça...!!! "_cp437);
    delay_ms(1000);
    return HeaderResult::skipped;
  }
  if (std::strcmp(file.name, local) != 0) {
    // What has the name stays: this file comes in under a number.
    batch_message("Existe déjà: nom numéroté."_cp437);
    delay_ms(1000);
  }
  file.resume_offset = resume ? file.kept : 0;
  if (file.resume_offset) {
    char note[40];
    std::snprintf(note, sizeof note, "Reprise à %ld Octets"_cp437,
                  static_cast<long>(file.resume_offset));
    batch_note(note);
  }
  file.received = file.resume_offset;
  file.buffered = 0;
  file.write_failed = false;
  batch_progress.start_s = transfer_clock_s();
  batch_progress.start_us = transfer_clock_us();
  batch_progress.length = file.length;
  batch_progress.position = file.received;
  batch_progress.resume_offset = file.resume_offset;
  batch_show_file(file.name, file.length);
  const uint64_t free_bytes = pc::dos_free_bytes(config.download_dir);
  // Only the bytes still to come need room: 1000 announced with 400 kept need 600. The second test
  // keeps the difference positive before the cast to unsigned.
  if (file.length != kUnknownLength && file.length > file.resume_offset &&
      static_cast<uint64_t>(file.length - file.resume_offset) > free_bytes) {
    batch_message("  PAS DE PLACE DISQUE !!!");
    alarm_beep(2);
    download_abandon(file, file.resume_offset > 0);
    return HeaderResult::skipped;
  }
  return HeaderResult::opened;
}

bool batch_file_flush(BatchFile& file) {
  if (file.buffered == 0) return true;
  const int32_t wrote =
      pc::dos_write(file.handle, file.buffer, static_cast<uint32_t>(file.buffered));
  // A short write counts as a failure too. The buffer is emptied either way, so the lost bytes are
  // not tried again and write_failed is what remains of the error.
  const bool ok = wrote == static_cast<int32_t>(file.buffered);
  file.buffered = 0;
  if (!ok) file.write_failed = true;
  return ok;
}

bool batch_file_write(BatchFile& file, const uint8_t* data, size_t length) {
  bool ok = true;
  while (length > 0) {
    // A full buffer waits for the next data. With 65000 bytes held and 1024 arriving, 536 are
    // copied, the buffer is flushed and the other 488 start it again. The flush stands left of &&
    // so that it runs even after an earlier failure.
    if (file.buffered == sizeof file.buffer) ok = batch_file_flush(file) && ok;
    const size_t n = std::min(length, sizeof file.buffer - file.buffered);
    std::memcpy(file.buffer + file.buffered, data, n);
    file.buffered += n;
    data += n;
    length -= n;
  }
  return ok;
}

bool batch_file_restart(BatchFile& file) {
  // Bytes not yet written belong to the dropped content; kept, they would land at the head of the
  // new one.
  file.buffered = 0;
  // The kept part is not the sender's: the partial file starts again.
  const bool reopened = download_restart(file);
  file.received = 0;
  file.resume_offset = 0;
  batch_progress.position = 0;
  batch_progress.resume_offset = 0;
  batch_note("");
  return reopened;
}

bool batch_file_finish(BatchFile& file) {
  if (file.handle == pc::kDosNoHandle) return false;
  // The flush of an empty buffer succeeds, so write_failed is needed to catch a write that failed
  // earlier.
  const bool flushed = batch_file_flush(file) && !file.write_failed;
  if (!flushed) {
    batch_file_abandon(file, true);
    return false;
  }
  // The date is set after the last write, which would change it, and while the handle is still
  // open.
  if (file.time != 0) {
    std::tm local{};
    const std::time_t when = file.time;
    localtime_r(&when, &local);
    set_file_time(file.handle, local);
  }
  return download_finish(file);
}

void batch_file_abandon(BatchFile& file, bool keep) {
  if (file.handle != pc::kDosNoHandle) batch_file_flush(file);
  // Needed when there was no handle and so no flush.
  file.buffered = 0;
  download_abandon(file, keep);
}
