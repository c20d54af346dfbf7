// Art files end with SUB (the DOS end-of-file mark) and a SAUCE record
// describing the picture (title, author, size), sometimes after a block of
// comment lines. Servers that send the file as it is on disk send those
// too; shown, they would print the record's text and binary fields under
// the picture. SUB followed by "SAUCE00" or "COMNT" is therefore taken in
// silently; a SUB followed by anything else is shown as before.
#include <cstring>

#include "term/ansi_state.h"

namespace {

constexpr uint8_t kSub = 0x1A;
constexpr char kSauceId[] = "SAUCE00";
constexpr char kCommentId[] = "COMNT";
constexpr int kSauceIdLength = 7;
constexpr int kCommentIdLength = 5;
constexpr int kSauceRecordBytes = 128;
constexpr int kLongestComment = 255 * 64;
constexpr int kMostSubs = 16;  // editors pad the end with a few

enum class Phase : uint8_t { kOff, kAfterSub, kComment, kRecord };

struct EndOfFile {
  Phase phase = Phase::kOff;
  int subs = 0;
  uint8_t held[kSauceIdLength] = {};
  int held_count = 0;
  int left = 0;     // bytes of the record still to take
  int matched = 0;  // of "SAUCE00" while inside the comment
  int comment_bytes = 0;
};

EndOfFile eof;

bool held_starts(const char* id, int id_length) {
  const int n = eof.held_count < id_length ? eof.held_count : id_length;
  return std::memcmp(eof.held, id, static_cast<size_t>(n)) == 0;
}

void start_record() {
  eof.phase = Phase::kRecord;
  eof.left = kSauceRecordBytes - kSauceIdLength;
}

// Not an end-of-file record after all: the SUB and what followed it are
// interpreted as usual.
void give_back() {
  uint8_t held[kSauceIdLength];
  const int count = eof.held_count;
  const int subs = eof.subs;
  std::memcpy(held, eof.held, sizeof held);
  eof = EndOfFile{};
  for (int i = 0; i < subs; ++i) ansi_show_glyph(kSub);
  for (int i = 0; i < count; ++i) ansi_parse_byte(held[i]);
}

bool after_sub(uint8_t byte) {
  if (byte == kSub && eof.held_count == 0 && eof.subs < kMostSubs) {
    ++eof.subs;
    return true;
  }
  eof.held[eof.held_count++] = byte;
  const bool sauce = held_starts(kSauceId, kSauceIdLength);
  const bool comment = held_starts(kCommentId, kCommentIdLength);
  if (sauce && eof.held_count == kSauceIdLength) {
    start_record();
  } else if (comment && eof.held_count == kCommentIdLength) {
    eof.phase = Phase::kComment;
  } else if (!sauce && !comment) {
    give_back();
  }
  return true;
}

bool in_comment(uint8_t byte) {
  if (++eof.comment_bytes > kLongestComment + kSauceRecordBytes) {
    eof = EndOfFile{};  // no record came: the rest is shown again
    return true;
  }
  if (byte == static_cast<uint8_t>(kSauceId[eof.matched]))
    ++eof.matched;
  else
    eof.matched = byte == 'S' ? 1 : 0;
  if (eof.matched == kSauceIdLength) start_record();
  return true;
}

}  // namespace

bool ansi_end_of_file_watching = false;

namespace {

bool filter(uint8_t byte) {
  switch (eof.phase) {
    case Phase::kOff:
      if (byte != kSub || ansi_state.parser_state != 0) return false;
      eof.phase = Phase::kAfterSub;
      eof.subs = 1;
      eof.held_count = 0;
      return true;
    case Phase::kAfterSub:
      return after_sub(byte);
    case Phase::kComment:
      return in_comment(byte);
    case Phase::kRecord:
      if (--eof.left <= 0) eof = EndOfFile{};
      return true;
  }
  return false;
}

}  // namespace

bool ansi_end_of_file_take(uint8_t byte) {
  const bool taken = filter(byte);
  ansi_end_of_file_watching = eof.phase != Phase::kOff;
  return taken;
}

void ansi_end_of_file_count_nul() {
  if (eof.phase == Phase::kComment || eof.phase == Phase::kRecord) ansi_end_of_file_take(0x00);
}

void ansi_end_of_file_reset() {
  eof = EndOfFile{};
  ansi_end_of_file_watching = false;
}
