// Reads an asciinema v2 recording back for the tests: the header line as
// it stands and each event line taken apart, its string unescaped. Strict
// about the shape the writer gives its lines, so that a line it got wrong
// fails to read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zoka_test {

struct CastEvent {
  uint64_t at_us = 0;
  char kind = 0;
  std::string data;  // UTF-8
};

struct CastRecording {
  bool ok = false;
  std::string error;  // the first line that failed to read, and why
  std::string header;
  std::vector<CastEvent> events;

  // The output events' data, one after the other.
  std::string output() const;
};

CastRecording read_cast(const std::string& text);
CastRecording read_cast_file(const std::string& path);

}  // namespace zoka_test
