#include "host/modem/hayes_line_reader.h"

namespace host {

void HayesLineReader::reset() {
  state_ = State::kIdle;
  line_.clear();
  overflow_ = false;
}

HayesLineReader::Event HayesLineReader::feed(uint8_t byte, uint8_t carriage_return,
                                             uint8_t backspace) {
  const uint8_t folded = byte & 0x7F;  // 7-bit lines send the same commands with parity
  switch (state_) {
    case State::kIdle:
      if (folded == 'A' || folded == 'a') state_ = State::kGotA;
      return Event::kNone;
    case State::kGotA:
      if (folded == 'T' || folded == 't') {
        state_ = State::kInLine;
        line_.clear();
        overflow_ = false;
      } else if (folded == '/') {
        state_ = State::kIdle;
        return Event::kRepeat;
      } else if (folded != 'A' && folded != 'a') {
        state_ = State::kIdle;
      }
      return Event::kNone;
    case State::kInLine:
      if (folded == carriage_return) {
        state_ = State::kIdle;
        return overflow_ ? Event::kOverflow : Event::kLine;
      }
      if (folded == backspace) {
        if (!line_.empty()) line_.pop_back();
        return Event::kNone;
      }
      if (folded < 0x20) return Event::kNone;  // LF and other controls are not part of it
      if (line_.size() < kMaxLine) {
        line_ += static_cast<char>(folded);
      } else {
        overflow_ = true;
      }
      return Event::kNone;
  }
  return Event::kNone;
}

}  // namespace host
