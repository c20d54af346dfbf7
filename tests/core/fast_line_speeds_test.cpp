// 115200 and 230400 bauds in the whole program, run headless: a directory
// entry shows and calls at its speed, the auxiliary switch takes them, and
// a paced line keeps their rate all the way to the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/session.h"
#include "config/speed_field.h"
#include "host/line/paced_line.h"
#include "serial/line_settings.h"
#include "support/harness.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;
using zoka_test::TestLine;

constexpr int kLinePort = 3;  // the default record's

// One program a process: the port table and the session stay global.
class FastLineSpeeds : public testing::TestWithParam<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(Bauds, FastLineSpeeds, testing::Values(115200u, 230400u));

TEST_P(FastLineSpeeds, TheDirectoryShowsAndCallsAnEntryAtItsSpeed) {
  const uint32_t bauds = GetParam();
  HarnessOptions options;
  options.args = {"bonjour"};  // no modem set-up to wait for
  options.configure = [bauds](ConfigBlock& c) {
    c.directory[1].baud_rate = speed_field(bauds);
    c.directory[1].parity = 0;
    c.directory[1].data_bits = 8;
    c.directory[1].stop_bits = 1;
  };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z"));
  h.type("\033d");  // ALT-D
  const std::string shown = std::to_string(bauds);
  ASSERT_TRUE(h.wait_for_text("NUMERO")) << h.screen_text();
  EXPECT_EQ(h.cells(38, 5, 7), shown + " ") << h.screen_text();
  h.type("2");
  ASSERT_TRUE(h.run_until([&] { return h.line().format().baud == bauds; }))
      << zoka_test::format_text(h.line().format());
  EXPECT_EQ(line_settings.speed, bauds);
}

TEST_P(FastLineSpeeds, TheAuxiliarySwitchOpensItsPortAtThem) {
  const std::string speed = std::to_string(GetParam());
  HarnessOptions options;
  options.args = {"-2", speed, "N"};
  Harness h(options);
  h.run_ms(150);
  EXPECT_EQ(h.stdout_text(), "Terminal Auxiliaire : Com 2  " + speed + " N81\n");
  EXPECT_EQ(zoka_test::format_text(h.line(2).format()), speed + " 8N1");
  EXPECT_EQ(session_state.aux_speed, GetParam());
}

// A quarter of a second of text, sent at once by the remote: the last of
// it reaches the screen after the line's time for it, not sooner (the pace
// held back) and not later (the program kept up).
TEST_P(FastLineSpeeds, APacedLineKeepsTheirRateToTheScreen) {
  const uint32_t bauds = GetParam();
  TestLine* remote = nullptr;
  HarnessOptions options;
  options.args = {"bonjour"};
  options.configure = [bauds](ConfigBlock& c) {
    c.baud_rate = speed_field(bauds);
    c.parity = 0;
    c.data_bits = 8;
    c.stop_bits = 1;
  };
  options.make_backend = [&remote](host::EventLoop& loop,
                                   int com) -> std::unique_ptr<pc::LineBackend> {
    if (com != kLinePort) return nullptr;
    auto line = std::make_unique<TestLine>(loop);
    remote = line.get();
    return std::make_unique<host::PacedLine>(loop, std::move(line));
  };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z"));
  ASSERT_NE(remote, nullptr);
  const size_t chars = bauds / 10 / 4;  // 8N1: ten bits a character
  std::string text;
  for (size_t i = 0; i < chars - 3; ++i) text += i % 70 == 69 ? '\n' : 'a' + i % 26;
  text += "FIN";
  const uint64_t start = h.now_us();
  remote->deliver_now(text);
  ASSERT_TRUE(h.wait_for_text("FIN", 5000)) << bauds;
  const double taken_us = static_cast<double>(h.now_us() - start);
  const double line_us = chars * 10 * 1e6 / bauds;
  EXPECT_NEAR(taken_us, line_us, line_us / 50) << bauds << " bauds";
}

}  // namespace
