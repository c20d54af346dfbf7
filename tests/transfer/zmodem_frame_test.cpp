// The ZMODEM frame layer on a byte-string link: what goes on the wire,
// what is accepted, what is refused.
#include "transfer/zmodem/zmodem_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "transfer/zmodem/zmodem_rle.h"
#include "zmodem_test_link.h"

namespace {

using zoka_test::StringLink;

// Shared by every test here: the session's message hook is a plain function with no pointer back
// to a fixture. Building another Fixture empties the list, so read the messages of one session
// before making the next.
std::vector<std::string> messages;
void record_message(const char* text) {
  messages.emplace_back(text);
}

// The session keeps a pointer to the link beside it, so a Fixture must stay where it was built: a
// copy would still write to the first one's link.
struct Fixture {
  StringLink link;
  zm::Session s;
  Fixture() {
    s.link = &link;
    s.message = record_message;
    messages.clear();
  }
};

const uint8_t kZeros[4] = {0, 0, 0, 0};

// 696 bytes: all 256 values, '@' followed by CR with and without bit 7, then runs of 100 spaces,
// 200 'x', four 0x7E (the run-length escape itself), two ZDLEs and 130 NULs. Cut at 512, the first
// piece ends inside the 'x' run, so that run is coded in two subpackets.
std::string tricky_data() {
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  data += "@\r@\x8d";
  data += std::string(100, ' ') + std::string(200, 'x') + std::string(3, '\x7e') + "\x7e";
  data += std::string(2, '\x18') + std::string(130, '\0');
  return data;
}

TEST(ZmodemFrame, HexZrqinitIsTheClassicStartLine) {
  Fixture f;
  zm::send_hex_header(f.s, zm::kZrqinit, kZeros);
  // After 'B' come 14 digits: two of type, eight of position, four of CRC, all zero because the
  // CRC of zeros is zero. The literal is split since 'B' would otherwise be read as a third digit
  // of \x18.
  EXPECT_EQ(f.link.sent, std::string("**\x18"
                                     "B00000000000000\r\x8a\x11"));
  // ZFIN and ZACK end without XON.
  f.link.sent.clear();
  zm::send_hex_header(f.s, zm::kZfin, kZeros);
  EXPECT_EQ(f.link.sent.back(), '\x8a');
}

TEST(ZmodemFrame, EscapingRules) {
  struct Case {
    std::string in;
    bool escape_controls;
    std::string out;
  };
  // An escaped byte goes out as ZDLE and the byte with bit 6 turned over: CR 0x0D becomes 'M'
  // 0x4D, 0x8D becomes 0xCD. CR needs it only after '@', unless escape_controls is on, which also
  // takes 0x01 and 0x81.
  const Case cases[] = {
      {"a\rb", false, "a\rb"},
      {"@\r", false, "@\x18M"},
      {"\xc0\x8d", false, "\xc0\x18\xcd"},  // '@' with bit 7, CR with bit 7
      {"\x18\x10\x11\x13\x90\x91\x93", false, "\x18X\x18P\x18Q\x18S\x18\xd0\x18\xd1\x18\xd3"},
      {"\x01\r\x7f", false, "\x01\r\x7f"},
      {"\x01\r\x81", true, "\x18\x41\x18M\x18\xc1"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.s.escape_controls = c.escape_controls;
    for (unsigned char b : c.in) zm::send_escaped(f.s, b);
    zm::flush(f.s);
    EXPECT_EQ(f.link.sent, c.out) << c.in;
    // A subpacket escapes its data the same way, as one block.
    Fixture g;
    // A fresh session, so that a last byte remembered from the first one cannot change how this
    // block starts.
    g.s.escape_controls = c.escape_controls;
    zm::send_data(g.s, reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), zm::kZcrce);
    // The two extra bytes are ZDLE and 'h', the kZcrce ending; the CRC behind them is not
    // compared.
    EXPECT_EQ(g.link.sent.substr(0, c.out.size() + 2), c.out + "\x18h") << c.in;
  }
}

// Every header form and CRC kind, with data that needs every escape and
// every run-length code, comes back as it was sent.
TEST(ZmodemFrame, HeadersAndSubpacketsRoundTrip) {
  const std::string data = tricky_data();
  for (int kind : {zm::kCrc16, zm::kCrc32, zm::kCrc32Rle}) {
    for (bool var : {false, true}) {
      for (bool esc : {false, true}) {
        Fixture f;
        f.s.tx_crc_kind = kind;
        f.s.var_headers = var;
        f.s.escape_controls = esc;
        uint8_t header[4];
        zm::store_position(0x12345678, header);
        zm::send_hex_header(f.s, zm::kZrpos, header);
        zm::send_binary_header(f.s, zm::kZdata, header);
        for (size_t at = 0; at < data.size(); at += 512) {
          const size_t n = std::min<size_t>(512, data.size() - at);
          // 696 bytes make two subpackets: 512 ended by kZcrcg (more follows), then 184 ended by
          // kZcrcw, which is what stops the reading loop below.
          zm::send_data(f.s, reinterpret_cast<const uint8_t*>(data.data()) + at, n,
                        at + n < data.size() ? zm::kZcrcg : zm::kZcrcw);
        }
        // XON on the way (and, when controls are escaped, a stray control
        // the line added) is dropped wherever it lands.
        std::string line;
        // A raw XON can never be data, since the sender always escapes it. A raw 0x01 is noise
        // only when controls are escaped; otherwise it is a data byte and must be kept.
        for (size_t i = 0; i < f.link.sent.size(); ++i) {
          if (i % 97 == 50) line += '\x11';
          if (esc && i % 89 == 40) line += '\x01';
          line += f.link.sent[i];
        }
        f.link.sent = line;
        f.link.loop_back();
        zm::Session& s = f.s;
        // One session plays both ends, so the sender's setting is cleared here: the receiver has
        // to learn it from the headers, as the check on var_headers below requires.
        s.var_headers = false;
        const std::string where = "kind " + std::to_string(kind) + " var " + std::to_string(var) +
                                  " esc " + std::to_string(esc);
        ASSERT_EQ(zm::receive_header(s), zm::kZrpos) << where;
        EXPECT_EQ(s.rx_position, 0x12345678u);
        ASSERT_EQ(zm::receive_header(s), zm::kZdata) << where;
        EXPECT_EQ(s.rx_crc_kind, kind);
        EXPECT_EQ(s.var_headers, var);
        std::string got;
        int end;
        do {
          uint8_t buffer[1024];
          size_t length = 0;
          end = zm::receive_data(s, buffer, sizeof buffer, length);
          // Subpacket endings are above 0xFF; anything else stops the test before its bytes are
          // appended.
          ASSERT_GT(end, 0xFF) << where;
          got.append(reinterpret_cast<char*>(buffer), length);
        } while (end == zm::kGotCrcg);
        EXPECT_EQ(end, zm::kGotCrcw);
        EXPECT_EQ(got, data) << where;
        // front() is evaluated only when the check fails, that is when the list is not empty.
        EXPECT_TRUE(messages.empty()) << where << ": " << messages.front();
      }
    }
  }
}

TEST(ZmodemFrame, HexHeaderAcceptsLrzszLineEndsAndRefusesUpperCaseDigits) {
  Fixture f;
  // ZRINIT as lrzsz's rz sends it, then the same with upper-case digits.
  f.link.feed(
      "**\x18"
      "B0100000023be50\r\x8a\x11");
  f.link.feed(
      "**\x18"
      "B0100000023BE50\r\x8a\x11");
  // Both headers carry the same CRC value, be50 and BE50, so the second is refused for the case of
  // its digits and not for a wrong sum.
  EXPECT_EQ(zm::receive_header(f.s), zm::kZrinit);
  EXPECT_EQ(f.s.rx_header[zm::kZf0], 0x23);
  EXPECT_EQ(zm::receive_header(f.s), zm::kError);
}

TEST(ZmodemFrame, FiveCansCancelFourDoNot) {
  {
    Fixture f;
    f.link.feed("\x18\x18\x18\x18");
    // The pause breaks the count: 4 and 1 CANs make five in all but do not cancel. The shorter
    // silence(1) of the next block leaves 2 and 3 adding up to five.
    f.link.silence(5);
    f.link.feed("\x18");
    EXPECT_NE(zm::receive_header(f.s), zm::kZcan);
  }
  {
    Fixture f;
    f.link.feed("\x18\x18");
    f.link.silence(1);
    f.link.feed("\x18\x18\x18");
    EXPECT_EQ(zm::receive_header(f.s), zm::kZcan);
    EXPECT_EQ(messages.back(), "ZCAN");
  }
  {
    // Inside a subpacket: five ZDLEs.
    Fixture f;
    // No header has been received to set the CRC kind, so the test sets it.
    f.s.rx_crc_kind = zm::kCrc32;
    f.link.feed("abc\x18\x18\x18\x18\x18");
    uint8_t buffer[64];
    size_t length;
    EXPECT_EQ(zm::receive_data(f.s, buffer, sizeof buffer, length), zm::kGotCan);
  }
}

TEST(ZmodemFrame, FixedHeaderIsGarbageOnceVariableHeadersAreOn) {
  Fixture f;
  f.link.feed(
      "**\x18"
      "B00000000000000\r\x8a\x11");
  // The flag rules both directions: the two headers sent below take the variable form, and the
  // fixed one already fed must be passed over without a message.
  f.s.var_headers = true;
  zm::send_hex_header(f.s, zm::kZrpos, kZeros);
  f.s.tx_crc_kind = zm::kCrc32;
  zm::send_binary_header(f.s, zm::kZeof, kZeros);
  f.link.loop_back();
  EXPECT_EQ(zm::receive_header(f.s), zm::kZrpos);
  EXPECT_EQ(zm::receive_header(f.s), zm::kZeof);
  EXPECT_TRUE(messages.empty());
}

TEST(ZmodemFrame, OnlyAGoodHeaderTurnsVariableHeadersOn) {
  // A binary CRC-32 header whose 'C' a flipped bit made 'c': its CRC
  // fails, and the fixed headers of the peer that follow are still taken.
  Fixture f;
  f.s.tx_crc_kind = zm::kCrc32;
  zm::send_binary_header(f.s, zm::kZdata, kZeros);
  std::string damaged = f.link.sent;
  // Only the good ZRPOS may be looped back; the damaged header is fed by hand ahead of it.
  f.link.sent.clear();
  damaged[damaged.find('C')] = 'c';
  f.link.feed(damaged + std::string(16, 'x'));  // and the data behind it
  zm::send_hex_header(f.s, zm::kZrpos, kZeros);
  f.link.loop_back();
  EXPECT_NE(zm::receive_header(f.s), zm::kZdata);
  // Had the damaged header set the flag, the fixed ZRPOS behind it would be dropped as garbage, as
  // in the test above.
  EXPECT_FALSE(f.s.var_headers);
  EXPECT_EQ(zm::receive_header(f.s), zm::kZrpos);
}

TEST(ZmodemFrame, GarbageBudgetIsSpeedPlusWindow) {
  // At 2400 bauds the limit is 3800, which leaves about 1400 for the window: 3798 bytes of noise
  // still let the header through, 3800 end in kGarbage.
  for (int noise : {3798, 3800}) {
    Fixture f;
    f.link.speed_bauds = 2400;
    f.link.feed(std::string(noise, 'z'));
    zm::send_hex_header(f.s, zm::kZrpos, kZeros);
    f.link.loop_back();
    EXPECT_EQ(zm::receive_header(f.s), noise < 3800 ? zm::kZrpos : zm::kGarbage) << noise;
  }
}

TEST(ZmodemFrame, DamagedSubpacketsGiveTheirMessages) {
  struct Case {
    int kind;
    std::string bytes;
    int result;
    std::string message;
  };
  // ZDLE 'h' ends the data, and the 'x' bytes stand where the CRC belongs: two for CRC-16, four
  // for CRC-32. "abc" alone has no ending, so the link runs dry and times out. The leading spaces
  // are part of each message.
  const Case cases[] = {
      {zm::kCrc16, "abc\x18hxx", zm::kError, "  Mauvais CRC"},
      {zm::kCrc32, "abc\x18hxxxx", zm::kError, "   Mauvais CRC"},
      {zm::kCrc32Rle, "abc\x18hxxxx", zm::kError, "  RLE: Mauvais Crc"},
      {zm::kCrc16, "abc", zm::kTimeout, "   TIME-OUT"},
      {zm::kCrc32, "ab\x18\x01", zm::kError, "Mauvaise séquence Escape."_cp437},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.s.rx_crc_kind = c.kind;
    f.link.feed(c.bytes);
    uint8_t buffer[64];
    size_t length;
    EXPECT_EQ(zm::receive_data(f.s, buffer, sizeof buffer, length), c.result) << c.bytes;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), c.message) << c.bytes;
  }
}

TEST(ZmodemFrame, RunLengthDecoderRefusesWhatItCannotHold) {
  struct Case {
    std::string coded;
    size_t max;
    bool ok;
    std::string out;
  };
  // After 0x7E, 0x23 means 0x23 - 0x1D = 6 spaces, 0x40 a literal 0x7E, and 0x48 eight copies of
  // the next byte. 0x49 asks for nine where eight fit; the others stop short of their count or
  // byte, or use a code that does not exist.
  const Case cases[] = {
      {"\x7e\x23", 8, true, "      "},    {"\x7e\x40z", 8, true, "\x7ez"},
      {"\x7e\x48q", 8, true, "qqqqqqqq"}, {"\x7e\x49q", 8, false, ""},
      {"ab\x7e", 8, false, ""},           {"\x7e\x45", 8, false, ""},
      {"\x7e\x01", 8, false, ""},
  };
  for (const Case& c : cases) {
    uint8_t out[16];
    size_t n = 0;
    const bool ok = zm::rle_decode(reinterpret_cast<const uint8_t*>(c.coded.data()), c.coded.size(),
                                   out, c.max, n);
    EXPECT_EQ(ok, c.ok) << c.coded;
    // After a refusal neither the output nor its length is checked.
    if (ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out);
    }
  }
}

}  // namespace
