// The KxTel card as a device behind the program's KxTel routines: the
// card's UART at its own address, the dialed number decoded from the
// register writes and carried over the phonebook to a loopback server,
// the carrier read through the line register, the channel switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "dialer_fixture.h"
#include "host/modem/kxtel_line.h"
#include "pc/uart.h"
#include "serial/line_settings.h"
#include "serial/modem_control.h"
#include "serial/port_driver.h"
#include "support/telnet_server.h"

namespace {

using zoka_test::DialerTest;
using zoka_test::HarnessOptions;
using zoka_test::set_entry;
using zoka_test::TelnetServer;

class KxtelCard : public DialerTest {
 protected:
  // The card on COM3 (the line port), the phonebook sending 01 to the
  // server; entry 1 dials `number` with `prefix`.
  void start_card(const char* number, const char* prefix = "ATDT", uint8_t v23 = 1) {
    ASSERT_FALSE(phonebook("01 " + server.address() + "\n").empty());
    HarnessOptions options;
    options.env = {{"ZOKA_PHONEBOOK", book_}};
    options.real_wait_ms = 20;
    options.configure = [=](ConfigBlock& b) {
      b.modem_type = 2;
      set_config_text(b.dial_prefix, prefix);
      set_entry(b, 0, {.name = "Carte", .number = number, .baud = 1200, .v23 = v23, .terminal = 0});
    };
    options.make_backend = [this](host::EventLoop& loop,
                                  int com) -> std::unique_ptr<pc::LineBackend> {
      if (com != 3) return nullptr;
      auto made = std::make_unique<host::KxtelLine>(loop);
      made->place_on(com);
      card = made.get();
      return made;
    };
    h = std::make_unique<zoka_test::Harness>(std::move(options));
    ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
    h->run_ms(1500);
  }
  const std::string& writes() const { return card->card().control_writes(); }
  bool wrote(uint8_t value) const {
    return writes().find(static_cast<char>(value)) != std::string::npos;
  }

  TelnetServer server;
  host::KxtelLine* card = nullptr;
};

TEST_F(KxtelCard, V23EntryDialsByToneAt75BaudsAndConnectsInNormalV23) {
  start_card("0*#1");
  // Port 3 is the card's UART at 370h on IRQ 3, whatever com_ports says.
  EXPECT_EQ(port_base_address(3), 0x370);
  EXPECT_EQ(port_irq(3), 3);
  EXPECT_EQ(pc::uart(3).base(), 0x370);

  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(settle([&] { return server.connections() == 1; }));
  EXPECT_EQ(card->card().number(), "01");  // '*' and '#' have no tone here
  EXPECT_TRUE(wrote(0x9A));                // '0' is the tenth tone
  EXPECT_TRUE(wrote(0x91));
  ASSERT_TRUE(h->run_until([&] { return wrote(0xA7); }, 10'000));  // 75 bauds: normal V23
  EXPECT_EQ(line_settings.speed, 75);
  h->run_ms(1'000);
  server.send("Serveur V23\r\n");
  EXPECT_TRUE(settle([&] { return h->screen_text().find("Serveur V23") != std::string::npos; }))
      << h->screen_text();

  // The server asks for the reversal: 1200 bauds; ALT-I puts it back.
  server.send(std::string("\x1b") + "9l");
  ASSERT_TRUE(settle([] { return v23_inverted == 1; }))
      << h->screen_text() << "[" << server.received() << "]" << writes().size();
  EXPECT_EQ(static_cast<uint8_t>(writes().back()), 0xC7);
  EXPECT_EQ(line_settings.speed, 1200);
  h->type(
      "\x1b"
      "i");
  ASSERT_TRUE(settle([] { return v23_inverted == 0; }));
  EXPECT_EQ(static_cast<uint8_t>(writes().back()), 0xA7);
  EXPECT_EQ(line_settings.speed, 75);
  EXPECT_TRUE(
      server.wait_for_received("\x1b"
                               "9n"));
  EXPECT_TRUE(server.wait_for_received("\x13\x4d"));
}

TEST_F(KxtelCard, PulsesAreCountedIntoTheNumber) {
  start_card("0,1", "ATDP", 0);
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(settle([&] { return server.connections() == 1; }, 1200));
  EXPECT_EQ(card->card().number(), "01");
  ASSERT_TRUE(h->run_until([&] { return wrote(0xC7); }, 10'000));  // the line at 1200
}

TEST_F(KxtelCard, EscDuringTheCarrierWaitReleasesTheLineAtOnce) {
  start_card("99");  // nobody at that number: no carrier ever
  key("\x1b"
      "d");
  h->type("1");
  ASSERT_TRUE(h->run_until([&] { return wrote(0xB1); }, 30'000));
  h->run_ms(3'000);
  const size_t before = writes().size();
  h->type("\x1b");
  ASSERT_TRUE(h->run_until([&] { return writes().size() > before; }, 1'000));
  EXPECT_EQ(static_cast<uint8_t>(writes().back()), 0x10);
  EXPECT_EQ(pc::inb(0x361), 0);  // the line register: released
  // Back in the terminal without carrier, the released card is left alone.
  const size_t released = writes().size();
  h->run_ms(5'000);
  EXPECT_EQ(writes().size(), released);
}

}  // namespace
