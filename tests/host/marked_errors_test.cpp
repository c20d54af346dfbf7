// The decoder of a serial device's marked input (PARMRK): doubled FF,
// marked bytes and breaks, markers cut across reads.
#include "host/line/marked_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Decodes `wire`; a marked byte is written as "<E:x>" or "<B>".
std::string decode(const std::string& wire) {
  MarkedErrorDecoder decoder;
  std::string out;
  for (const char c : wire) {
    const auto result = decoder.feed(static_cast<uint8_t>(c));
    for (int i = 0; i < result.count; ++i) {
      const bool last = i + 1 == result.count;
      if (last && result.mark == MarkedErrorDecoder::Mark::kBreak) {
        out += "<B>";
      } else if (last && result.mark == MarkedErrorDecoder::Mark::kError) {
        out += std::string("<E:") + static_cast<char>(result.bytes[i]) + ">";
      } else {
        out += static_cast<char>(result.bytes[i]);
      }
    }
  }
  return out;
}

TEST(MarkedErrorDecoder, MarkersAndPlainBytes) {
  const struct {
    std::string wire, decoded;
  } cases[] = {
      {"plain text", "plain text"},
      {std::string("a\xff\xff"
                   "b",
                   4),
       "a\xff"
       "b"},
      {std::string("a\xff\0x"
                   "b",
                   5),
       "a<E:x>b"},
      {std::string("\xff\0\0", 3), "<B>"},
      {std::string("\xff\0\xff", 3), "<E:\xff>"},
      {std::string("\xff\xff\xff\xff", 4), "\xff\xff"},
      {std::string("\xffq", 2), "\xffq"},  // a lone FF is kept
      {std::string("end\xff", 4), "end"},  // waits for the rest of its marker
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.wire), c.decoded) << c.wire;
}

}  // namespace
}  // namespace host
