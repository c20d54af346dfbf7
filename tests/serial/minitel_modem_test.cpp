// The Minitel used as a modem, its remote a scripted line: the start
// sequence, its own dialer, pulse dialing with the four timings, the
// reversal and the hang-up, as the bytes and their times show.
#include "serial/minitel_modem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialer_fixture.h"
#include "host/modem/minitel_device.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "support/telnet_server.h"

namespace {

using zoka_test::DialerTest;
using zoka_test::HarnessOptions;
using zoka_test::set_entry;

const std::string kReset = "\x1b\x39\x7f";
const std::string kConnect = "\x1b\x39\x68";
const std::string kDisconnect = "\x1b\x39\x67";
const std::string kBanner = "\x1f\x40\x41ZOKA 1.31 - Minitel en modem\n";

HarnessOptions minitel_options(const char* prefix = "ATDT", bool pages = true) {
  HarnessOptions options;
  options.configure = [prefix, pages](ConfigBlock& b) {
    b.modem_type = 3;
    b.minitel_init_pages = pages;
    set_config_text(b.dial_prefix, prefix);
    set_entry(b, 0, {.name = "Annuaire", .number = "3,615", .baud = 1200, .v23 = 1, .terminal = 2});
  };
  return options;
}

class MinitelModem : public DialerTest {
 protected:
  void start_at_terminal(HarnessOptions options) {
    h = std::make_unique<zoka_test::Harness>(std::move(options));
    ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
    h->run_ms(1500);
  }
  const std::string& sent() { return h->line().sent(); }
};

TEST_F(MinitelModem, StartSendsResetThenTheStartPageAndTheBannerOnlyWhenAsked) {
  start_at_terminal(minitel_options());
  const std::string page(reinterpret_cast<const char*>(minitel_start_page()),
                         kMinitelStartPageSize);
  EXPECT_EQ(sent(), kReset + page + kBanner);
  EXPECT_EQ(page[0], '\x0c');  // the page clears the Minitel's screen
  EXPECT_NE(page.find("Utilisation du "), std::string::npos);
  EXPECT_NE(page.find("minitel.  (!!!)"), std::string::npos);
  EXPECT_NE(page.find("AVERTISSEMENT"), std::string::npos);
}

// The page as a Minitel shows it, through the program's own Videotex
// emulator: the words beside the logo, the title, the notice.
TEST_F(DialerTest, TheStartPageDrawsItsLayoutOnAVideotexScreen) {
  start();
  key("\x1b"
      "v",
      500);
  h->remote_send(
      std::string(reinterpret_cast<const char*>(minitel_start_page()), kMinitelStartPageSize));
  h->run_ms(3000);
  EXPECT_TRUE(row_holds(6, "Utilisation du ")) << h->screen_text();
  EXPECT_TRUE(row_holds(7, "minitel.  (!!!)"));
  EXPECT_TRUE(row_holds(11, "A V E R T I S S E M E N T"));  // double width
  EXPECT_TRUE(row_holds(15, "Le Minitel n'a jamais été"));
  EXPECT_TRUE(row_holds(23, "ne peuvent s'obtenir sans modem."));
}

TEST_F(MinitelModem, StartWithoutPagesSendsOnlyTheReset) {
  start_at_terminal(minitel_options("ATDT", false));
  EXPECT_EQ(sent(), kReset);
}

TEST_F(MinitelModem, ToneDialingPrefixUsesTheMinitelsOwnDialer) {
  start_at_terminal(minitel_options("ATDT", false));
  h->line().take_sent();
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(h->wait_for_sent("Attente de porteuse..."));
  // The entry's line is forced to 1200 7E1 whatever it says.
  EXPECT_EQ(zoka_test::format_text(h->line().format()), "1200 7E1");
  const std::string dialing_page = std::string("\x0c\x1fHK\x1b") + "C\x1bO  ZOKA\x1fKB\x1b" +
                                   "B\x1bNNUMEROTATION DTMF.\x1fOB\x1b" + "F\x1bMNum\x16" + "Bero:";
  const std::string expected = kReset + dialing_page + kBanner + "3,615" + "\x1b\x39\x53" +
                               "\x1b\x3b\x61\x5c\x53" + "3,615" + kConnect +
                               "\x1fTB\x1b"
                               "A\x1bHAttente de porteuse...";
  EXPECT_EQ(h->take_sent(), expected);
}

TEST_F(MinitelModem, PulseDialingOfThreeCommaSixFifteen) {
  // A line on the harness's loop, which keeps the time of each byte sent.
  zoka_test::TestLine* line = nullptr;
  HarnessOptions options = minitel_options("ATDP", false);
  options.make_backend = [&line](host::EventLoop& loop,
                                 int com) -> std::unique_ptr<pc::LineBackend> {
    if (com != 3) return nullptr;
    auto made = std::make_unique<zoka_test::TestLine>(loop);
    line = made.get();
    return made;
  };
  start_at_terminal(std::move(options));
  ASSERT_NE(line, nullptr);
  const size_t from = line->sent().size();
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(h->run_until(
      [&] { return line->sent().find("Attente de porteuse...") != std::string::npos; }, 60'000));
  const std::string out = line->sent().substr(from);
  const std::vector<uint64_t> times(line->sent_times().begin() + from, line->sent_times().end());
  ASSERT_EQ(times.size(), out.size());
  ASSERT_EQ(out.substr(0, 6), kReset + kConnect);
  EXPECT_NE(out.find("TENTATIVE D'APPEL."), std::string::npos);

  // Each pulse is disconnect, 33 ms, connect, 66 ms; the digits are told
  // apart by the gaps between pulses.
  std::vector<uint64_t> pulse_ms;
  for (size_t at = out.find(kDisconnect); at != std::string::npos;
       at = out.find(kDisconnect, at + 3)) {
    ASSERT_EQ(out.substr(at + 3, 3), kConnect);
    EXPECT_NEAR(static_cast<double>(times[at + 3] - times[at]) / 1000, 33, 2);
    pulse_ms.push_back(times[at] / 1000);
  }
  std::vector<int> digits{1};
  std::vector<uint64_t> gaps;
  for (size_t i = 1; i < pulse_ms.size(); ++i) {
    const uint64_t gap = pulse_ms[i] - pulse_ms[i - 1];
    if (gap > 300) {
      digits.push_back(1);
      gaps.push_back(gap);
    } else {
      ++digits.back();
      EXPECT_NEAR(static_cast<double>(gap), 99, 3);
    }
  }
  EXPECT_EQ(digits, (std::vector<int>{3, 6, 1, 5}));
  ASSERT_EQ(gaps.size(), 3u);
  // After 3: its 66 ms, the digit gap, the comma's two seconds.
  EXPECT_NEAR(static_cast<double>(gaps[0]), 66 + 800 + 2000 + 33, 10);
  EXPECT_NEAR(static_cast<double>(gaps[1]), 66 + 800 + 33, 10);
}

TEST_F(MinitelModem, TwoAltIReverseThenUnreverseAndAltHReleasesTheLine) {
  start_at_terminal(minitel_options("ATDT", false));
  h->line().take_sent();
  key("\x1b"
      "i");
  EXPECT_EQ(h->take_sent(), "\x1b\x39\x6c");
  EXPECT_EQ(v23_inverted, 1);
  key("\x1b"
      "i");
  EXPECT_EQ(h->take_sent(), "\x1b\x39\x6d");
  EXPECT_EQ(v23_inverted, 0);
  key("\x1b"
      "h",
      1000);
  EXPECT_EQ(h->take_sent(), kDisconnect + kReset);
}

}  // namespace

namespace {

// The Minitel device behind the port: the number it counts from the pulses,
// or takes after the dial routing, reaches the loopback server through the
// phonebook, and its carrier is the program's.
class MinitelDeviceCall : public MinitelModem {
 protected:
  void start_device(const char* prefix) {
    ASSERT_FALSE(phonebook("3615 " + server.address() + "\n").empty());
    HarnessOptions options = minitel_options(prefix, false);
    options.env = {{"ZOKA_PHONEBOOK", book_}};
    options.real_wait_ms = 5;
    options.make_backend = [this](host::EventLoop& loop,
                                  int com) -> std::unique_ptr<pc::LineBackend> {
      if (com != 3) return nullptr;
      auto made = std::make_unique<host::MinitelDevice>(loop);
      device = made.get();
      return made;
    };
    start_at_terminal(std::move(options));
  }

  zoka_test::TelnetServer server;
  host::MinitelDevice* device = nullptr;
};

TEST_F(MinitelDeviceCall, PulsesCountedIntoTheNumberThenTheCallAndItsCarrier) {
  start_device("ATDP");
  EXPECT_EQ(device->resets(), 1);  // the start sequence
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(settle([&] { return server.connections() == 1; }, 1200));
  EXPECT_EQ(device->dialed(), "3615");
  ASSERT_TRUE(settle([&] { return port_carrier(3); }));
  server.send("Bienvenue 3615\r\n");
  EXPECT_TRUE(settle([&] { return h->screen_text().find("Bienvenue 3615") != std::string::npos; }));
  EXPECT_NE(device->shown().find("TENTATIVE D'APPEL."), std::string::npos);

  // ALT-H: disconnect, then reset; the call is released.
  h->type(
      "\x1b"
      "h");
  ASSERT_TRUE(settle([&] { return !port_carrier(3); }));
  EXPECT_FALSE(device->line_taken());
}

TEST_F(MinitelDeviceCall, ItsOwnDialerTakesTheNumberAfterTheRouting) {
  start_device("ATDT");
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(settle([&] { return server.connections() == 1; }));
  EXPECT_EQ(device->dialed(), "3615");
  // ALT-I twice: the Minitel's channel reversed, then back.
  key("\x1b"
      "i");
  EXPECT_TRUE(settle([&] { return device->reversed(); })) << int(v23_inverted);
  key("\x1b"
      "i");
  EXPECT_TRUE(settle([&] { return !device->reversed(); }));
}

}  // namespace
