// AT command lines: split into commands, and gathered from the bytes.
#include "host/modem/hayes_parser.h"

#include <cctype>

namespace host {

namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool done() {
    skip_spaces();
    return pos_ >= text_.size();
  }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  char take() { return text_[pos_++]; }
  void skip_spaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // Digits, if any; nullopt without digits; `overflow` set past the limit.
  std::optional<unsigned> number(bool* overflow) {
    skip_spaces();
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    unsigned value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + static_cast<unsigned>(take() - '0');
      if (value > kHayesMaxNumber) {
        *overflow = true;
        value = kHayesMaxNumber + 1;
      }
    }
    return value;
  }
  std::string_view rest() {
    std::string_view out = text_.substr(pos_);
    pos_ = text_.size();
    return out;
  }
  std::string_view until(char stop) {
    const size_t end = text_.find(stop, pos_);
    std::string_view out = text_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    return out;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool is_letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

HayesParse parse_hayes(std::string_view line) {
  HayesParse result;
  Cursor cursor(line);
  bool overflow = false;
  while (!cursor.done()) {
    HayesCommand command;
    char c = cursor.take();
    if (c == '+') {
      // Extended commands (AT+MS=...): up to the next ';'.
      command.prefix = '+';
      command.text = std::string(cursor.until(';'));
      result.commands.push_back(std::move(command));
      continue;
    }
    if (c == '&' || c == '\\' || c == '%') {
      command.prefix = c;
      cursor.skip_spaces();
      c = cursor.done() ? '\0' : cursor.take();
    }
    if (!is_letter(c)) {
      result.ok = false;
      return result;
    }
    command.letter = upper(c);
    if (command.prefix == 0 && command.letter == 'D') {
      command.text = std::string(cursor.rest());  // the dial string ends the line
      result.commands.push_back(std::move(command));
      break;
    }
    command.number = cursor.number(&overflow);
    if (command.prefix == 0 && command.letter == 'S') {
      cursor.skip_spaces();
      if (cursor.peek() == '=') {
        cursor.take();
        command.value = cursor.number(&overflow);
        if (!command.value) command.value = 0;  // "S7=" sets zero, as modems do
      } else if (cursor.peek() == '?') {
        cursor.take();
        command.query = true;
      }
    }
    if (overflow) {
      result.ok = false;
      return result;
    }
    result.commands.push_back(std::move(command));
  }
  return result;
}

// Gathering the lines.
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
