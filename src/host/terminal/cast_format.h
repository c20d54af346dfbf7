// The asciinema v2 file format ("asciicast"): a header line, then one
// JSON array per event, [seconds, "o", text] for output and
// [seconds, "r", "COLSxROWS"] for a window change. The text must be
// valid UTF-8: bytes that are not are written as U+FFFD, and a character
// cut between two writes is joined with the rest of it.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace host {

struct CastHeader {
  int cols = 80;
  int rows = 25;
  std::time_t timestamp = 0;
  std::string term;  // the TERM of the environment; empty: left out
};

// The header line, with its line end.
std::string cast_header_line(const CastHeader& header);

// Appends `text` to `out` as the body of a JSON string (no quotes).
void append_json_text(std::string& out, std::string_view text);

// Seconds with microseconds, as the events' times are written.
void append_cast_time(std::string& out, uint64_t us);

// The event lines of one recording, in order.
class CastEventFormatter {
 public:
  // `at_us`: microseconds since the recording began.
  void output(std::string& out, uint64_t at_us, std::string_view bytes);
  void resize(std::string& out, uint64_t at_us, int cols, int rows);
  // A character still cut at the end of the recording, as U+FFFD.
  void finish(std::string& out, uint64_t at_us);

 private:
  void event(std::string& out, uint64_t at_us, char kind, std::string_view text);
  std::string cut_;  // the start of a character whose end has not come yet
};

}  // namespace host
