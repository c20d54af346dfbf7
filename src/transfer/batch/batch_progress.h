// Progress of the ZMODEM and YMODEM batch sessions in the batch layout of
// the transfer window: per-file counters, the speed, the remaining bytes,
// the error count, the message line.
#pragma once
#include <cstdint>

struct BatchProgress {
  bool sending = false;
  uint32_t start_s = 0;       // transfer clock at the start of the file
  uint64_t start_us = 0;      // the same in microseconds, for the speed
  int32_t length = 0;         // of the file
  int32_t position = 0;       // bytes sent or received
  int32_t resume_offset = 0;  // where the file started
  int errors = 0;
  // Bytes counted in `position` that have not crossed the line yet (a
  // sender's queue), or below 0 bytes that have and are not counted yet
  // (the subpacket a receiver is reading): the window shows the line.
  int32_t in_flight = 0;
};

extern BatchProgress batch_progress;

// Batch value fields: name, size, remaining, speed, errors.
constexpr uint8_t kBatchCol = 36;
// The columns of a count, up to its unit label.
constexpr uint8_t kBatchValueWidth = 9;
constexpr uint8_t kBatchNameRow = 10;
constexpr uint8_t kBatchSizeRow = 11;
constexpr uint8_t kBatchRemainingRow = 12;
constexpr uint8_t kBatchSpeedRow = 13;
constexpr uint8_t kBatchErrorsRow = 14;
constexpr uint8_t kBatchNoteCol = 27;  // "Reprise à ..." and the like
constexpr uint8_t kBatchNoteRow = 16;
constexpr uint8_t kBatchNoteWidth = 29;

void batch_show_progress();
// The position the window shows: `position` less what is in flight.
int32_t batch_shown_position();
// "  Prêt à envoyer..." or "  Prêt à Recevoir...", counters cleared.
void batch_ready();
void batch_message(const char* text);
// Blanks the note line (column 27, row 16), then writes `text` there.
void batch_note(const char* text);
// The CRC kind at column 40, row 21 and "▌VHDR+" at column 35 when on.
void batch_show_crc_kind(int crc_kind, bool var_headers);
// The name at column 36, row 10 and the size at column 36, row 11.
void batch_show_file(const char* name, int32_t length);
