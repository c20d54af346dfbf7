// AT command lines: gathered from the bytes a program sends, then split
// into commands.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Gathers AT command lines from the bytes a program sends to a modem in
// command mode: waits for "AT" (either case), keeps what follows until the
// carriage return (S3), applies backspace (S5), and knows "A/" (repeat the
// last line). Lines are bounded; an overlong one is reported as such.
class HayesLineReader {
 public:
  enum class Event { kNone, kLine, kRepeat, kOverflow };
  static constexpr size_t kMaxLine = 255;

  // One byte from the program. kLine: line() holds the text after "AT".
  Event feed(uint8_t byte, uint8_t carriage_return, uint8_t backspace);
  const std::string& line() const { return line_; }
  void reset();

 private:
  enum class State : uint8_t { kIdle, kGotA, kInLine } state_ = State::kIdle;
  std::string line_;
  bool overflow_ = false;
};

// The command part of an AT line (what follows "AT"), split into commands.
// Permissive as the modems that BBS users had: any letter, &-letter,
// \-letter or %-letter with an optional number is a command, so that the
// init strings of other modem brands are accepted; the meaning is given
// by the modem, not here.
struct HayesCommand {
  char prefix = 0;                 // 0, '&', '\\', '%' or '+'
  char letter = 0;                 // upper case; for '+' commands the whole text is in `text`
  std::optional<unsigned> number;  // "E1" -> 1; for S: the register
  // S commands: "S7=30" sets (value 30), "S7?" queries; without a number
  // ("S=5", "S?") the modem uses the register named last.
  bool query = false;
  std::optional<unsigned> value;
  std::string text;  // D: the dial string as typed; +: the command text
  friend bool operator==(const HayesCommand&, const HayesCommand&) = default;
};

struct HayesParse {
  std::vector<HayesCommand> commands;
  bool ok = true;  // false: a character that starts no command (ERROR)
};

// Numbers above this are an error (they would not fit a register).
constexpr unsigned kHayesMaxNumber = 255;

HayesParse parse_hayes(std::string_view line);

}  // namespace host
