// The asciinema v2 lines: the header, JSON strings escaped so that any
// JSON reader takes them, bytes that are not UTF-8 written as U+FFFD, and
// a character cut between two writes joined again.
#include "host/terminal/cast_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cast_reader.h"

namespace host {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct TextCase {
  const char* what;
  std::string bytes;
  std::string json;
};

TEST(CastFormat, TextIsEscapedAndKeptValidUtf8) {
  const TextCase cases[] = {
      {"plain", "bonjour", "bonjour"},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"line ends and tab", "\r\n\t\b\f", "\\r\\n\\t\\b\\f"},
      {"escape and other controls", std::string("\x1b[0m\x07\x00\x1f", 7),
       "\\u001b[0m\\u0007\\u0000\\u001f"},
      {"delete", "\x7f", "\\u007f"},
      {"two-, three- and four-byte characters", "\xC3\xA9\xE2\x94\x80\xF0\x9F\xAC\x80",
       "\xC3\xA9\xE2\x94\x80\xF0\x9F\xAC\x80"},
      {"lone continuation byte", "a\x80z", "a" + kFffd + "z"},
      {"byte that starts nothing", "\xC0\xC1\xF5\xFF", kFffd + kFffd + kFffd + kFffd},
      {"overlong form", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"character broken by a plain byte",
       "\xE2\x94"
       "A",
       kFffd + "A"},
      {"character cut by the end", "ok\xE2\x94", "ok" + kFffd},
  };
  for (const TextCase& c : cases) {
    std::string out;
    append_json_text(out, c.bytes);
    EXPECT_EQ(out, c.json) << c.what;
  }
}

TEST(CastFormat, HeaderLine) {
  CastHeader header;
  header.cols = 100;
  header.rows = 30;
  header.timestamp = 1710496800;
  header.term = "xterm-256color";
  EXPECT_EQ(cast_header_line(header),
            "{\"version\": 2, \"width\": 100, \"height\": 30, \"timestamp\": 1710496800, "
            "\"env\": {\"TERM\": \"xterm-256color\"}}\n");
  header.term = "";
  EXPECT_EQ(cast_header_line(header),
            "{\"version\": 2, \"width\": 100, \"height\": 30, \"timestamp\": 1710496800, "
            "\"env\": {}}\n");
  header.term = "odd\"term";
  EXPECT_NE(cast_header_line(header).find("\"TERM\": \"odd\\\"term\""), std::string::npos);
}

TEST(CastFormat, EventTimesAndKinds) {
  CastEventFormatter formatter;
  std::string out;
  formatter.output(out, 0, "a");
  formatter.output(out, 1'500'000, "b");
  formatter.resize(out, 61'000'007, 132, 43);
  EXPECT_EQ(out,
            "[0.000000, \"o\", \"a\"]\n"
            "[1.500000, \"o\", \"b\"]\n"
            "[61.000007, \"r\", \"132x43\"]\n");
}

// Each write may end inside a character: the character goes out whole
// with the write that completes it, and a write of nothing but its start
// makes no event.
TEST(CastFormat, CharacterCutBetweenWritesIsJoined) {
  struct Split {
    std::vector<std::string> writes;
    std::string output;
  };
  const Split splits[] = {
      {{"caf\xC3", "\xA9!"}, "caf\xC3\xA9!"},
      {{"\xE2", "\x94", "\x80x"}, "\xE2\x94\x80x"},
      {{"\xF0\x9F", "\xAC\x80"}, "\xF0\x9F\xAC\x80"},
      {{"\xE2\x94", "A"}, kFffd + "A"},  // the end never came
      {{"z\xC3"}, "z" + kFffd},          // cut by the end of the recording
  };
  for (const Split& split : splits) {
    CastEventFormatter formatter;
    std::string out = "header\n";
    uint64_t at = 0;
    for (const std::string& write : split.writes) formatter.output(out, at += 10, write);
    formatter.finish(out, at);
    const zoka_test::CastRecording recording = zoka_test::read_cast(out);
    ASSERT_TRUE(recording.ok) << recording.error;
    EXPECT_EQ(recording.output(), split.output) << out;
    for (const zoka_test::CastEvent& event : recording.events) EXPECT_FALSE(event.data.empty());
  }
}

}  // namespace
}  // namespace host
