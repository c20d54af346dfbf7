/*
 * Holds the counters shared by the batch sessions and draws them in the transfer window. The
 * sessions fill batch_progress, and batch_show_progress turns it into speed, error count and
 * remaining bytes, using the position that batch_shown_position derives.
 */
#include "transfer/batch/batch_progress.h"

#include <algorithm>
#include <cstdio>

#include "pc/cp437.h"
#include "screen/screen.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"

BatchProgress batch_progress;

namespace {
constexpr uint8_t kAttrNote = 0x2B;
constexpr uint8_t kCrcKindCol = 40;
constexpr uint8_t kVhdrCol = 35;
constexpr uint8_t kStatusRow = 21;
}  // namespace

void batch_message(const char* text) {
  batch_window.message(text);
}

int32_t batch_shown_position() {
  const BatchProgress& p = batch_progress;
  // A sender at 5000 with 1200 queued shows 3800, but not less than its resume offset: 4500 if it
  // resumed there. A receiver at 5000 with -800 in flight would show 5800; the next line caps that
  // at the file length, say 5500, and never below the position itself.
  int32_t shown = std::max(p.position - p.in_flight, std::min(p.position, p.resume_offset));
  if (p.in_flight < 0) shown = std::min(shown, std::max(p.position, p.length));
  return shown;
}

void batch_show_progress() {
  BatchProgress& p = batch_progress;
  const uint32_t elapsed = transfer_clock_s() - p.start_s;
  const int32_t shown = batch_shown_position();
  const int32_t remaining = p.length - shown;
  // The receiver went back before the resume point. Clearing the offset shows the message once and
  // keeps the byte count given to the speed from going below 0.
  if (p.sending && p.resume_offset > p.position) {
    p.resume_offset = 0;
    batch_note("");
    batch_message("Le Récepteur demande du début."_cp437);
  }
  char text[24];
  // More bytes than announced make this negative; speed and remaining then stay as last drawn.
  if (remaining >= 0) {
    // The speed is shown from the third second on; seconds 1 and 2 get a placeholder.
    if (elapsed > 2) {
      const int32_t speed =
          transfer_speed(p.start_us, transfer_clock_us(), shown - p.resume_offset);
      std::snprintf(text, sizeof text, "%d", static_cast<int>(speed));
      transfer_value(kBatchCol, kBatchSpeedRow, text, kBatchValueWidth);
    } else if (elapsed >= 1) {
      put_text_at(kBatchCol, kBatchSpeedRow, "!!! ", kAttrValue);
    }
  }
  std::snprintf(text, sizeof text, "%d", p.errors);
  put_text_at(kBatchCol, kBatchErrorsRow, text, kAttrValue);
  if (remaining >= 0) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(remaining));
    transfer_value(kBatchCol, kBatchRemainingRow, text, kBatchValueWidth);
  }
}

void batch_ready() {
  batch_message(batch_progress.sending ? "  Prêt à envoyer..."_cp437
                                       : "  Prêt à Recevoir..."_cp437);
  // The direction and the start times are left alone: the direction was set by the session, and
  // the times are set when a file opens.
  batch_progress.position = 0;
  batch_progress.length = 0;
  batch_progress.errors = 0;
  batch_progress.resume_offset = 0;
  batch_progress.in_flight = 0;
}

void batch_note(const char* text) {
  char blanks[kBatchNoteWidth + 1];
  for (auto& c : blanks) c = ' ';
  blanks[kBatchNoteWidth] = 0;
  put_text_at(kBatchNoteCol, kBatchNoteRow, blanks, kAttrNote);
  if (*text) put_text_at(kBatchNoteCol, kBatchNoteRow, text, kAttrNote);
}

void batch_show_crc_kind(int crc_kind, bool var_headers) {
  static const char* const kKinds[] = {"▌CRC-16▐"_cp437, "▌CRC-32▐"_cp437, "▌CRC-32+RLE▐"_cp437};
  // The kind indexes the table directly, so it must be 0, 1 or 2.
  put_text_at(kCrcKindCol, kStatusRow, kKinds[crc_kind], kAttrNote);
  if (var_headers) put_text_at(kVhdrCol, kStatusRow, "▌VHDR+"_cp437, kAttrNote);
}

void batch_show_file(const char* name, int32_t length) {
  transfer_value(kBatchCol, kBatchNameRow, name, 20);
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(length));
  transfer_value(kBatchCol, kBatchSizeRow, text, kBatchValueWidth);
}
