// The dialing directory and the Hayes dialer on the simulated clock, the
// line port's remote playing the modem: the screen, calling entries, the
// result words, the two phases with their keys, the manual number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/session.h"
#include "dialer_fixture.h"
#include "host/modem/hayes_modem.h"
#include "serial/line_settings.h"
#include "support/telnet_server.h"
#include "term/terminal.h"

namespace {

using zoka_test::DialerTest;
using zoka_test::EntryValues;
using zoka_test::HarnessOptions;
using zoka_test::set_entry;

constexpr const char* kAltD =
    "\x1b"
    "d";

TEST_F(DialerTest, DirectoryShowsItsTextsAndEveryEntryInItsColumns) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) {
    set_entry(b, 0,
              {.name = "Le Grand BBS 15",
               .number = "012345678901234",
               .baud = 9600,
               .terminal = 3,
               .enq_id = "ABCDEFGHIJ"});
    set_entry(b, 15, {.name = "Videotex", .number = "3615", .baud = 1200, .v23 = 1, .terminal = 2});
  };
  start(options);
  key(kAltD);
  EXPECT_TRUE(cells_are(25, 1, " Petit répertoire téléphonique "));
  EXPECT_EQ(h->attr_at(25, 1), 0x70);
  EXPECT_TRUE(
      row_holds(3, "──────NOM────── ────NUMERO───── ─Bauds──Par─Bit─Stop─V-23─Term─EnqId─"));
  const struct {
    int row;
    const char* label;
  } labels[] = {{4, "1 :"}, {12, "9 :"}, {13, "A :"}, {19, "G :"}};
  for (const auto& l : labels) EXPECT_EQ(cells(3, l.row, 3), l.label);
  // The first entry is selected; the others in the dialog colours.
  EXPECT_EQ(cells(6, 4, 73),
            "Le Grand BBS 15 012345678901234 9600     N   8   1   non   QNX ABCDEFGHIJ");
  EXPECT_EQ(h->attr_at(6, 4), 0x70);
  EXPECT_EQ(h->attr_at(78, 4), 0x70);
  EXPECT_EQ(cells(6, 19, 63), "Videotex        3615            1200     E   7   1   oui   VTX ");
  EXPECT_EQ(h->attr_at(6, 19), 0x17);
  EXPECT_TRUE(row_holds(21, "│ Appel Manuel   : Tapez M   Retour Terminal:Tapez ESC │"));
  EXPECT_TRUE(row_holds(22, "│ Reconfiguration: Tapez R                             │"));
  EXPECT_FALSE(row_holds(22, "Minitel"));  // only with the Minitel as modem

  // Arrows move the selection and wrap round.
  key("\x1b[A");
  EXPECT_EQ(h->attr_at(6, 19), 0x70);
  EXPECT_EQ(h->attr_at(6, 4), 0x17);
  key("\x1b[B");
  EXPECT_EQ(h->attr_at(6, 4), 0x70);
  key("\x1b");  // Esc: back to the terminal, nothing sent
  h->run_ms(500);
  EXPECT_FALSE(row_holds(1, "Petit répertoire"));
  EXPECT_EQ(h->take_sent(), "");
}

// R and T open their editors; Esc there comes back to the terminal, not
// to the directory.
TEST_F(DialerTest, RAndTOpenTheEditorsAndComeBackToTheTerminal) {
  start();
  const std::string before = h->screen_text();
  const struct {
    const char* key;
    const char* marker;
  } cases[] = {{"r", "Configuration du répertoire"},
               {"T", "Paramètres de Num.décimale pour Minitels non numéroteurs"}};
  for (const auto& c : cases) {
    key(kAltD);
    key(c.key, 500);
    EXPECT_NE(h->screen_text().find(c.marker), std::string::npos) << h->screen_text();
    key("\x1b", 2'500);  // the editors write the record back
    EXPECT_EQ(h->screen_text(), before);
  }
  EXPECT_EQ(h->take_sent(), "");
}

TEST_F(DialerTest, TitleSaysEnCoursOnlyForNamesShorterThanThirteen) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) {
    set_entry(b, 0, {.name = "Douze lettre"});
    set_entry(b, 1, {.name = "Treize lettre"});
  };
  start(options);
  const struct {
    const char* key;
    const char* title;
  } cases[] = {{"1", " Appel de Douze lettre en cours... "}, {"2", " Appel de Treize lettre... "}};
  for (const auto& c : cases) {
    key(kAltD);
    key(c.key, 1500);
    EXPECT_TRUE(cells_are(22, 10, c.title)) << h->row(10);
    EXPECT_EQ(h->attr_at(22, 10), 0x70);
    key("\x1b", 500);
    EXPECT_FALSE(row_holds(10, "Appel de"));
  }
}

// The first answer comes after 20 s of the 50 s wait: the pause starts at
// once, '-' takes a second off it, and the next dial counts 2.
TEST_F(DialerTest, NoCarrierAfterTwentySecondsPausesThenRedialsAsAttemptTwo) {
  start();
  key(kAltD);
  h->type("1");
  const uint64_t dialed_ms = sent_at_ms("ATB0\rATDT5551234\r");
  EXPECT_TRUE(row_holds(12, "Numéro : 5551234"));
  EXPECT_TRUE(row_holds(14, "Essais : 1"));
  EXPECT_EQ(cells(39, 16, 3), "50 ");
  EXPECT_EQ(h->attr_at(22, 16), 0x5F);  // the waiting phase lit
  EXPECT_EQ(h->attr_at(22, 17), 0x57);
  h->take_sent();

  h->run_ms(20'000 - (h->now_ms() - dialed_ms));
  EXPECT_TRUE(row_holds(13, "Attente: 30"));
  h->remote_send("\r\nNO CARRIER\r\n");
  h->run_ms(300);
  EXPECT_EQ(h->take_sent(), " ");  // the modem stops dialing
  EXPECT_EQ(cells(40, 14, 15), "Pas de r\x82ponse.");
  EXPECT_EQ(h->attr_at(40, 14), 0x5E);
  // Whole DOS seconds: the first second of the pause may be short.
  EXPECT_TRUE(row_holds(13, "Recycle: 10") || row_holds(13, "Recycle: 9 ")) << h->row(13);
  EXPECT_EQ(h->attr_at(22, 17), 0x5F);  // now the pause
  const uint64_t pause_ms = h->now_ms();

  key("-", 100);
  EXPECT_EQ(cells(39, 17, 3), "9  ");
  const uint64_t redialed_ms = sent_at_ms("ATDT5551234\r", 20'000);
  EXPECT_GE(redialed_ms - pause_ms, 7'500u);
  EXPECT_LE(redialed_ms - pause_ms, 9'300u);
  EXPECT_TRUE(row_holds(14, "Essais : 2"));
  EXPECT_EQ(cells(40, 14, 16), std::string(16, ' '));
  // The configured times are untouched.
  EXPECT_EQ(config.redial_pause, 10);
  key("\x1b");
}

// The DOS time of day starts again at midnight: a wait across it still
// lasts its seconds.
TEST_F(DialerTest, AWaitAcrossMidnightLastsItsSeconds) {
  HarnessOptions options;
  options.wall_start = HarnessOptions::local_time(2024, 3, 15, 23, 59);
  options.configure = [](ConfigBlock& b) { b.connect_wait = 90; };
  start(options);
  key(kAltD);
  h->type("1");
  const uint64_t dialed_ms = sent_at_ms("ATDT5551234\r");
  h->take_sent();
  const uint64_t gave_up_ms = sent_at_ms(" ", 200'000);
  EXPECT_GE(gave_up_ms - dialed_ms, 90'000u);
  EXPECT_LE(gave_up_ms - dialed_ms, 92'000u);
  key("\x1b");
}

TEST_F(DialerTest, ResultWordsInTheirOrderAndWhatEachDoes) {
  start();
  const struct {
    const char* answer;
    const char* message;  // CP437
    int col, row;
    bool redials;
  } cases[] = {
      {"\r\nBUSY\r\n", "C'est occup\x82.", 40, 14, true},
      {"\r\nNO CARRIER\r\n", "Pas de r\x82ponse.", 40, 14, true},
      {"\r\nNO ANSWER\r\n", "Pas de R\x82ponse.", 40, 14, true},
      {"\r\nNO DIALTONE\r\n", "Pas de Tonalit\x82 !", 40, 14, false},
      {"\r\nERROR\r\n", "Modem: ERROR", 40, 14, false},
      {"\r\nVOICE\r\n", "Voix HUMAINE !", 30, 15, false},
      // CONNECT is looked for first.
      {"\r\nCONNECT 2400 NO CARRIER\r\n", nullptr, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    key(kAltD);
    h->type("1");
    sent_at_ms("ATDT5551234\r");
    h->take_sent();
    h->remote_send(c.answer);
    h->run_ms(300);
    if (c.message) {
      EXPECT_EQ(cells(c.col, c.row, static_cast<int>(std::strlen(c.message))), c.message);
    }
    if (c.redials) {
      EXPECT_TRUE(row_holds(13, "Recycle:"));
      key("\x1b");
      EXPECT_EQ(h->take_sent(), "  ");  // the abort, then Esc's
    } else {
      // The fatal answers keep the message two seconds, then leave.
      h->run_ms(c.message ? 4'000 : 0);
      EXPECT_FALSE(row_holds(10, "Appel de"));
      EXPECT_EQ(h->take_sent(), "");
    }
    h->run_ms(500);
  }
}

TEST_F(DialerTest, CarrierEndsTheWaitOnlyWhenItWasNotThereAtTheStart) {
  start();
  key(kAltD);
  h->type("1");
  sent_at_ms("ATDT5551234\r");
  h->set_carrier(true);
  h->run_ms(300);
  EXPECT_FALSE(row_holds(10, "Appel de"));

  // Carrier already up: it ends nothing, the answer does.
  key(kAltD);
  h->type("1");
  sent_at_ms("ATDT5551234\r");
  h->run_ms(5'000);
  EXPECT_TRUE(row_holds(10, "Appel de"));
  h->remote_send("CONNECT 2400\r\nBienvenue");
  h->run_ms(300);
  EXPECT_FALSE(row_holds(10, "Appel de"));
  // The server's first words came with the answer; the terminal shows them.
  EXPECT_NE(h->screen_text().find("Bienvenue"), std::string::npos) << h->screen_text();
  EXPECT_EQ(h->screen_text().find("CONNECT"), std::string::npos);
}

TEST_F(DialerTest, SpaceEndsThePhasesPlusLengthensTheWaitEscGivesUp) {
  start();
  key(kAltD);
  h->type("1");
  sent_at_ms("ATDT5551234\r");
  h->take_sent();
  key("++", 100);
  EXPECT_EQ(cells(39, 16, 3), "52 ");
  key(" ");
  EXPECT_EQ(h->take_sent(), " ");
  EXPECT_TRUE(row_holds(13, "Recycle: 10"));
  key(" ");
  sent_at_ms("ATDT5551234\r", 1'000);
  EXPECT_TRUE(row_holds(14, "Essais : 2"));
  EXPECT_EQ(cells(39, 16, 3), "52 ");  // kept for this call
  h->take_sent();
  key("\x1b");
  EXPECT_EQ(h->take_sent(), " ");
  EXPECT_FALSE(row_holds(10, "Appel de"));
  EXPECT_EQ(config.connect_wait, 50);
}

TEST_F(DialerTest, MoreThan120BytesInOneBurstEndsTheDialAndTheTerminalShowsThem) {
  start();
  key(kAltD);
  h->type("1");
  sent_at_ms("ATDT5551234\r");
  h->remote_send(std::string(120, '.') + "Bienvenue");
  h->run_ms(500);
  EXPECT_FALSE(row_holds(10, "Appel de"));
  EXPECT_TRUE(h->screen_text().find("Bienvenue") != std::string::npos) << h->screen_text();
}

TEST_F(DialerTest, KeyGCallsTheSixteenthEntryWithItsEmulationAndAnswerBack) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) {
    set_entry(b, 15, {.name = "Seize", .number = "1616", .terminal = 3, .enq_id = "ZK16"});
    set_entry(b, 14, {.name = "Quinze", .number = "1515", .v23 = 1, .terminal = 0});
    set_config_text(b.terminal_id, "ZOKA-ID");
  };
  start(options);
  key(kAltD);
  h->type("g");
  // The normal-mode string, half a second, then the dial.
  EXPECT_TRUE(h->wait_for_sent("ATB0\rATDT1616\r"));
  EXPECT_EQ(session_state.emulation, Emulation::kQnx);
  EXPECT_STREQ(answer_back, "ZK16");
  EXPECT_EQ(line_settings.speed, 2400);
  key("\x1b");
  h->take_sent();

  // A V23 entry sends the V23 string; no EnqId gives the terminal's own.
  key(kAltD);
  h->type("F");
  EXPECT_TRUE(h->wait_for_sent("ATS34=8\rATDT1515\r"));
  EXPECT_EQ(session_state.emulation, Emulation::kTty);
  EXPECT_EQ(line_settings.v23_active, 1);
  EXPECT_EQ(h->line().format().data_bits, 7);
  EXPECT_STREQ(answer_back, "ZOKA-ID");
  key("\x1b");
}

TEST_F(DialerTest, CallingAnEntryReopensTheLineAndPulsesDtr) {
  HarnessOptions options;
  options.configure = [](ConfigBlock& b) { set_entry(b, 2, {.baud = 9600}); };
  start(options);
  h->line().take_events();
  key(kAltD);
  h->type("3");
  sent_at_ms("ATDT5551234\r");
  const auto events = h->line().take_events();
  std::string joined;
  for (const auto& e : events) joined += e + "; ";
  EXPECT_NE(joined.find("format 9600 8N1"), std::string::npos) << joined;
  const size_t off = joined.find("dtr=0");
  ASSERT_NE(off, std::string::npos) << joined;
  EXPECT_NE(joined.find("dtr=1", off), std::string::npos) << joined;
  key("\x1b");
}

TEST_F(DialerTest, ManualDialKeepsTheNumberAndSendsNoModeString) {
  start();
  key(kAltD);
  key("m");
  EXPECT_TRUE(row_holds(10, "Numéro à Composer"));
  EXPECT_EQ(h->attr_at(30, 10), 0x70);
  EXPECT_EQ(cells(21, 12, 2), "> ");
  key("0145");
  h->type("\r");
  EXPECT_TRUE(h->wait_for_sent("ATDT0145\r"));
  EXPECT_EQ(h->sent_bytes().find("ATB0"), std::string::npos);
  EXPECT_TRUE(row_holds(10, " Appel de (Inconnu) en cours... "));
  key("\x1b");
  EXPECT_FALSE(row_holds(10, "Appel de"));
  EXPECT_FALSE(row_holds(1, "Petit répertoire"));
  h->take_sent();

  key(kAltD);
  key("M");
  EXPECT_EQ(cells(22, 12, 4), "0145");
  h->type("\r");
  EXPECT_TRUE(h->wait_for_sent("ATDT0145\r"));
  key("\x1b");
}

// The built-in modem behind the port, the entry's number in its phonebook:
// a refused telnet, ssh or WebSocket host answers BUSY and the window says
// why.
TEST_F(DialerTest, TheModemsReasonForAFailedCallShowsOnTheWindow) {
  const std::string port = std::to_string(zoka_test::unused_tcp_port());
  const struct {
    const char* target;
    const char* word;
  } cases[] = {{"127.0.0.1:", "C'est occupé."},
               {"ssh:127.0.0.1:", "C'est occupé."},
               {"ws://127.0.0.1:", "C'est occupé."}};
  std::string book;
  for (size_t i = 0; i < std::size(cases); ++i)
    book += "55500" + std::to_string(i) + " " + cases[i].target + port + (i == 2 ? "/\n" : "\n");
  const std::string path = phonebook(book);
  ASSERT_FALSE(path.empty());
  HarnessOptions options;
  options.env = {{"ZOKA_PHONEBOOK", path}};
  options.real_wait_ms = 5;
  options.configure = [](ConfigBlock& b) {
    for (int i = 0; i < 3; ++i) {
      const std::string number = "55500" + std::to_string(i);
      set_entry(b, i, {.number = number.c_str()});
    }
  };
  options.make_backend = [](host::EventLoop& loop, int com) -> std::unique_ptr<pc::LineBackend> {
    if (com != 3) return nullptr;
    return std::make_unique<host::HayesModem>(loop);
  };
  h = std::make_unique<zoka_test::Harness>(std::move(options));
  ASSERT_TRUE(h->wait_for_text("Aide:ALT-Z"));
  h->run_ms(1500);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].target);
    key(kAltD);
    h->type(std::to_string(i + 1));
    ASSERT_TRUE(settle([&] { return row_holds(14, cases[i].word); })) << h->screen_text();
    EXPECT_TRUE(row_holds(18, std::string(cases[i].target) + port)) << h->row(18);
    EXPECT_EQ(h->attr_at(20, 18), 0x57);
    key("\x1b");
  }
}

}  // namespace
