// The telnet layer: escaping, CR handling, and negotiation that always
// settles.
#include "host/net/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/host_window.h"

namespace host {
namespace {

using namespace telnet;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct Decoded {
  std::string data;
  std::string replies;
};

Decoded decode(TelnetCodec& codec, const std::string& wire) {
  Decoded out;
  std::string buffer(wire.size() + 1, '\0');
  size_t produced = 0;
  const size_t used = codec.decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(),
                                   reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(),
                                   &produced, out.replies);
  EXPECT_EQ(used, wire.size());
  out.data = buffer.substr(0, produced);
  return out;
}

std::string encode(const TelnetCodec& codec, const std::string& data) {
  std::string wire(data.size() * 2, '\0');
  size_t written = 0;
  const size_t taken = codec.encode(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                    reinterpret_cast<uint8_t*>(wire.data()), wire.size(), &written);
  EXPECT_EQ(taken, data.size());
  return wire.substr(0, written);
}

struct NegotiationCase {
  const char* name;
  std::string wire;
  std::string replies;
};

// The window and terminal type the codec reports, as a program would
// register them; back to the defaults at the end.
class TelnetTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = 24;
    type = "ANSI";
    pc::set_server_rows_source([] { return rows; });
    pc::set_server_terminal_type([] { return type; });
  }
  void TearDown() override {
    pc::set_server_rows_source(nullptr);
    pc::set_server_terminal_type(nullptr);
  }
  static inline int rows = 24;
  static inline const char* type = "ANSI";
};

TEST_F(TelnetTerminal, AnswersEachRequestOnceAndRefusesWhatItDoesNotDo) {
  const NegotiationCase cases[] = {
      {"do binary", bytes({kIac, kDo, kBinary}), bytes({kIac, kWill, kBinary})},
      {"will binary", bytes({kIac, kWill, kBinary}), bytes({kIac, kDo, kBinary})},
      {"will sga", bytes({kIac, kWill, kSga}), bytes({kIac, kDo, kSga})},
      {"do sga", bytes({kIac, kDo, kSga}), bytes({kIac, kWill, kSga})},
      {"server echoes", bytes({kIac, kWill, kEcho}), bytes({kIac, kDo, kEcho})},
      {"we do not echo", bytes({kIac, kDo, kEcho}), bytes({kIac, kWont, kEcho})},
      {"terminal type", bytes({kIac, kDo, kTtype}), bytes({kIac, kWill, kTtype})},
      {"window size, told at once", bytes({kIac, kDo, kNaws}),
       bytes({kIac, kWill, kNaws, kIac, kSb, kNaws, 0, 80, 0, 24, kIac, kSe})},
      {"terminal type asked before it was agreed", bytes({kIac, kSb, kTtype, 1, kIac, kSe}), ""},
      {"linemode offer", bytes({kIac, kWill, 34}), bytes({kIac, kDont, 34})},
      {"repeat is not acknowledged", bytes({kIac, kDo, kBinary, kIac, kDo, kBinary}),
       bytes({kIac, kWill, kBinary})},
      {"refusal of a state we are not in", bytes({kIac, kWont, kBinary, kIac, kDont, 5}), ""},
      {"enabled then withdrawn", bytes({kIac, kWill, kSga, kIac, kWont, kSga, kIac, kWont, kSga}),
       bytes({kIac, kDo, kSga, kIac, kDont, kSga})},
  };
  for (const auto& c : cases) {
    TelnetCodec codec;
    const Decoded out = decode(codec, c.wire);
    EXPECT_EQ(out.replies, c.replies) << c.name;
    EXPECT_EQ(out.data, "") << c.name;
  }
}

TEST(TelnetCodecTest, TwoClientsOpeningAtOnceSettleOnBinaryWithoutALoop) {
  TelnetCodec a, b;
  std::string to_b = a.opening_requests();
  std::string to_a = b.opening_requests();
  int rounds = 0;
  while ((!to_a.empty() || !to_b.empty()) && rounds < 10) {
    const Decoded at_b = decode(b, to_b);
    const Decoded at_a = decode(a, to_a);
    to_b = at_a.replies;
    to_a = at_b.replies;
    ++rounds;
  }
  EXPECT_LT(rounds, 10);
  EXPECT_TRUE(a.sending_binary() && a.receiving_binary());
  EXPECT_TRUE(b.sending_binary() && b.receiving_binary());
}

TEST(TelnetCodecTest, OpeningRequestsAreConfirmedBySilence) {
  TelnetCodec codec;
  EXPECT_EQ(codec.opening_requests(),
            bytes({kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kDo, kSga}));
  const Decoded out =
      decode(codec, bytes({kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kWill, kSga}));
  EXPECT_EQ(out.replies, "");
  EXPECT_TRUE(codec.sending_binary());
}

TEST_F(TelnetTerminal, TerminalTypeIsTheRunningEmulationsAtEachRequest) {
  TelnetCodec codec;
  EXPECT_EQ(decode(codec, bytes({kIac, kDo, kTtype})).replies, bytes({kIac, kWill, kTtype}));
  const std::string send = bytes({kIac, kSb, kTtype, kTtypeSend, kIac, kSe});
  const auto is = [](const std::string& name) {
    return bytes({kIac, kSb, kTtype, kTtypeIs}) + name + bytes({kIac, kSe});
  };
  // Data around it passes; the request may come split anywhere.
  Decoded out = decode(codec, "a" + send + "b");
  EXPECT_EQ(out.data, "ab");
  EXPECT_EQ(out.replies, is("ANSI"));
  type = "MINITEL";
  std::string replies;
  for (const char byte : send) replies += decode(codec, std::string(1, byte)).replies;
  EXPECT_EQ(replies, is("MINITEL"));
  // A type longer than a report may hold is cut; IS from the server (or
  // an empty subnegotiation) needs no answer.
  type = "A-TERMINAL-TYPE-FAR-TOO-LONG";
  EXPECT_EQ(decode(codec, send).replies, is("A-TERMINAL-TYPE-"));
  EXPECT_EQ(
      decode(codec, bytes({kIac, kSb, kTtype, kTtypeIs, 'X', kIac, kSe, kIac, kSb, kIac, kSe}))
          .replies,
      "");
  // Withdrawn: asked again, not answered.
  decode(codec, bytes({kIac, kDont, kTtype}));
  EXPECT_EQ(decode(codec, send).replies, "");
}

// Asked before the program knows its emulation: answered once it does, and
// not at all when the server took its request back meanwhile.
TEST_F(TelnetTerminal, TerminalTypeAskedTooEarlyIsAnsweredOnceKnown) {
  const std::string send = bytes({kIac, kSb, kTtype, kTtypeSend, kIac, kSe});
  const std::string is_ansi = bytes({kIac, kSb, kTtype, kTtypeIs}) + "ANSI" + bytes({kIac, kSe});
  for (const bool withdrawn : {false, true}) {
    SCOPED_TRACE(withdrawn);
    TelnetCodec codec;
    decode(codec, bytes({kIac, kDo, kTtype}));
    type = nullptr;
    EXPECT_EQ(decode(codec, send).replies, "");
    EXPECT_EQ(codec.later_reports(), "");
    if (withdrawn) decode(codec, bytes({kIac, kDont, kTtype}));
    type = "ANSI";
    EXPECT_EQ(codec.later_reports(), withdrawn ? "" : is_ansi);
    EXPECT_EQ(codec.later_reports(), "");
  }
}

TEST_F(TelnetTerminal, WindowSizeIsToldAgainOnlyWhenTheRowsChange) {
  TelnetCodec codec;
  rows = 27;
  EXPECT_EQ(codec.later_reports(), "");  // not asked for yet
  EXPECT_EQ(decode(codec, bytes({kIac, kDo, kNaws})).replies,
            bytes({kIac, kWill, kNaws, kIac, kSb, kNaws, 0, 80, 0, 27, kIac, kSe}));
  EXPECT_EQ(codec.later_reports(), "");
  rows = 49;
  EXPECT_EQ(codec.later_reports(), bytes({kIac, kSb, kNaws, 0, 80, 0, 49, kIac, kSe}));
  EXPECT_EQ(codec.later_reports(), "");
  // A 255 in the report is doubled as in data; a count past one byte's
  // reach is held at 255.
  rows = 300;
  EXPECT_EQ(codec.later_reports(), bytes({kIac, kSb, kNaws, 0, 80, 0, 255, 255, kIac, kSe}));
  decode(codec, bytes({kIac, kDont, kNaws}));
  rows = 24;
  EXPECT_EQ(codec.later_reports(), "");
}

TEST(TelnetCodecTest, DataKeepsEscapedIacAndSkipsCommandsAndSubnegotiation) {
  TelnetCodec codec;
  const std::string wire = "a" + bytes({kIac, kIac}) + "b" + bytes({kIac, 241}) +  // NOP
                           bytes({kIac, kSb, 24, 1, kIac, kIac, 'x', kIac, kSe}) + "c";
  EXPECT_EQ(decode(codec, wire).data,
            "a\xff"
            "bc");
}

TEST(TelnetCodecTest, SequencesSplitAcrossReadsStillDecode) {
  TelnetCodec codec;
  EXPECT_EQ(decode(codec, bytes({'a', kIac})).data, "a");
  EXPECT_EQ(decode(codec, bytes({kIac, kIac})).data, "\xff");
  Decoded out = decode(codec, bytes({kDo}));
  EXPECT_EQ(out.data + out.replies, "");
  out = decode(codec, bytes({kBinary}));
  EXPECT_EQ(out.replies, bytes({kIac, kWill, kBinary}));
}

TEST(TelnetCodecTest, CarriageReturnFollowsTheBinaryState) {
  TelnetCodec text;
  EXPECT_EQ(decode(text, std::string("a\r\0b\r\nc", 7)).data, "a\rb\r\nc");
  EXPECT_EQ(encode(text, "x\ry\xff"), std::string("x\r\0y\xff\xff", 6));

  TelnetCodec binary;
  decode(binary, bytes({kIac, kWill, kBinary, kIac, kDo, kBinary}));
  EXPECT_EQ(decode(binary, std::string("a\r\0b", 4)).data, std::string("a\r\0b", 4));
  EXPECT_EQ(encode(binary, "x\ry\xff"), "x\ry\xff\xff");
}

TEST(TelnetCodecTest, StopsAtTheRoomItIsGiven) {
  TelnetCodec codec;
  const std::string wire = "abcdef";
  uint8_t data[3];
  size_t produced = 0;
  std::string replies;
  EXPECT_EQ(codec.decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), data, 3,
                         &produced, replies),
            3u);
  EXPECT_EQ(produced, 3u);

  // Encoding never splits an escaped pair.
  const std::string in = "a\xff";
  uint8_t wire_out[2];
  size_t written = 0;
  EXPECT_EQ(
      codec.encode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), wire_out, 2, &written),
      1u);
  EXPECT_EQ(written, 1u);
}

}  // namespace
}  // namespace host
