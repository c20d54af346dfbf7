// Start-up of the real program, run headless: the command-line forms, the
// environment and the fatal failures with their messages and statuses.
#include "core/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/session.h"
#include "host/line/exec_line.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "support/harness.h"
#include "term/terminal.h"

namespace {

using zoka_test::Harness;
using zoka_test::HarnessOptions;

HarnessOptions with_args(std::vector<std::string> args) {
  HarnessOptions options;
  options.args = std::move(args);
  return options;
}

TEST(Startup, InteractiveSessionShowsTheStatusLineAndInitialisesTheModem) {
  Harness h;
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z"));
  // The record was applied: line port, start emulation.
  EXPECT_EQ(line_settings.speed, 57600);
  EXPECT_TRUE(port_is_open(line_settings.port));
  EXPECT_EQ(session_state.emulation, Emulation::kAnsi);
  EXPECT_EQ(h.cursor_col(), 0);
  EXPECT_EQ(h.cursor_row(), 21);
  ASSERT_TRUE(h.wait_for_sent("AT&F"));
  h.type("\x1bxo");  // ALT-X, O
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.exit_status(), 0);
}

TEST(Startup, OneArgumentThatIsNotTheSwitchSkipsTheModemInitialisation) {
  Harness h(with_args({"bonjour"}));
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z"));
  h.run_ms(5000);
  EXPECT_EQ(h.sent_bytes(), "");
  EXPECT_FALSE(h.exited());
}

TEST(Startup, AuxiliarySwitchOpensTheSecondPortAndPausesBeforeTheScreen) {
  Harness h(with_args({"-2", "9600", "N"}));
  h.run_ms(150);
  EXPECT_EQ(h.stdout_text(), "Terminal Auxiliaire : Com 2  9600 N81\n");
  EXPECT_TRUE(port_is_open(2));
  EXPECT_EQ(session_state.aux_port, 2);
  EXPECT_EQ(session_state.aux_speed, 9600);
  EXPECT_EQ(zoka_test::format_text(h.line(2).format()), "9600 8N1");
  // The line stays readable for three seconds before the screen is taken.
  EXPECT_FALSE(h.wait_for_text("Aide:ALT-Z", 2800));
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z", 500));
  EXPECT_GE(h.now_ms(), 3100u);
  // The switch counts as no argument: the modem is initialised.
  ASSERT_TRUE(h.wait_for_sent("AT&F"));
  h.type("\x1bxo");
  ASSERT_TRUE(h.wait_for_exit());
  // The exit handler closed the auxiliary port.
  EXPECT_FALSE(port_is_open(2));
}

TEST(Startup, EvenParitySwitchPrintsE71) {
  Harness h(with_args({"/4", "2400", "7"}));
  h.run_ms(150);
  EXPECT_EQ(h.stdout_text(), "Terminal Auxiliaire : Com 4  2400 E71\n");
  EXPECT_EQ(zoka_test::format_text(h.line(4).format()), "2400 7E1");
}

TEST(Startup, BadAuxiliarySwitchesEndWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {"/5", "9600", "N"}, {"-2", "600", "N"}, {"-2", "9600", "X"}, {"-2"}};
  for (const auto& args : cases) {
    Harness h(with_args(args));
    ASSERT_TRUE(h.wait_for_exit()) << args[0];
    EXPECT_EQ(h.exit_status(), 2);
    EXPECT_EQ(h.stdout_text(), "Erreur de syntaxe dans la commande de port auxiliaire\n");
    EXPECT_EQ(h.line().sent(), "");
  }
}

TEST(Startup, AuxiliaryPortWithoutARemoteCannotBeOpened) {
  HarnessOptions options = with_args({"-1", "9600", "N"});
  options.com_ports = {3};
  Harness h(options);
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.exit_status(), 2);
  EXPECT_NE(h.stdout_text().find("Com 1"), std::string::npos);
  EXPECT_NE(h.stdout_text().find("ne peut pas être ouvert"), std::string::npos);
}

TEST(Startup, ZokaVariableSwitchesColourAndSoundOffForTheRun) {
  HarnessOptions options;
  options.env = {{"ZOKA", "mono,muet"}};
  options.configure = [](ConfigBlock& c) {
    c.sound_effects = 1;
    c.ansi_music = 1;
    c.colour_display = 1;
  };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z"));
  EXPECT_EQ(screen_state.colour_active, 0);
  EXPECT_EQ(sound_effects_active, 0);
  EXPECT_EQ(ansi_music_active, 1);
  EXPECT_EQ(config.sound_effects, 1);
  EXPECT_EQ(config.colour_display, 1);
}

TEST(Startup, ShellPathFromComspec) {
  {
    HarnessOptions options;
    options.env = {{"COMSPEC", std::nullopt}};
    Harness h(options);
    h.run_ms(200);
    EXPECT_STREQ(shell_path, "COMMAND.COM");
  }
  {
    HarnessOptions options;
    options.env = {{"COMSPEC", "/bin/bash"}};
    Harness h(options);
    h.run_ms(200);
    EXPECT_STREQ(shell_path, "/bin/bash");
  }
}

TEST(Startup, ProgramPathsComeFromTheFirstWord) {
  Harness h;
  h.run_ms(200);
  EXPECT_EQ(std::string(program_path), h.image_path());
  EXPECT_EQ(std::string(program_dir) + "ZOKA.EXE", h.image_path());
  EXPECT_STREQ(companion_path, "");
}

TEST(Startup, ProgramWithoutItsImageStopsWithStatus1) {
  HarnessOptions options;
  options.program_image = false;
  Harness h(options);
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_EQ(h.exit_status(), 1);
  EXPECT_FALSE(startup_failure_line().empty());
  // Nothing was opened on an all-zero record.
  EXPECT_EQ(h.line().sent(), "");
}

}  // namespace

namespace {

TEST(Startup, ChristmasDrawsTheGreetingBoxIntoTheScreen) {
  HarnessOptions options;
  options.wall_start = HarnessOptions::local_time(2024, 12, 25);
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("Joyeux Noël,mon vieux !!!"));
  // Frame: rows 0 to 3, columns 47 to 78, attribute 4Fh.
  EXPECT_EQ(h.char_at(47, 0), 0xDB);
  EXPECT_EQ(h.char_at(48, 0), 0xDF);
  EXPECT_EQ(h.char_at(77, 0), 0xDF);
  EXPECT_EQ(h.char_at(78, 0), 0xDB);
  EXPECT_EQ(h.char_at(48, 1), ' ');
  EXPECT_EQ(h.char_at(60, 3), 0xDC);
  EXPECT_EQ(h.attr_at(47, 0), 0x4F);
  EXPECT_EQ(h.attr_at(78, 3), 0x4F);
  // Texts from column 50 in 4Eh, each followed by a NUL cell.
  EXPECT_EQ(h.char_at(50, 1), '2');
  EXPECT_EQ(h.attr_at(50, 1), 0x4E);
  EXPECT_EQ(h.char_at(50 + 14, 1), 0);
  EXPECT_EQ(h.attr_at(50 + 14, 1), 0x4E);
  EXPECT_EQ(h.char_at(50 + 25, 2), 0);
  EXPECT_EQ(h.char_at(79, 0), ' ');
}

TEST(Startup, OrdinaryDayDrawsNoGreeting) {
  Harness h;
  ASSERT_TRUE(h.wait_for_text("ALT-Z"));
  EXPECT_NE(h.char_at(47, 0), 0xDB);
}

}  // namespace

namespace {

// A child process as the second terminal: what the server sends reaches it,
// and what it answers goes out on the line.
TEST(Startup, AuxiliaryTerminalOnAChildProcess) {
  HarnessOptions options = with_args({"-2", "9600", "N"});
  options.real_wait_ms = 5;
  options.make_backend = [](host::EventLoop& loop, int com) -> std::unique_ptr<pc::LineBackend> {
    if (com != 2) return nullptr;
    auto line = std::make_unique<host::ExecLine>(loop, "cat");
    if (!line->open().empty()) return nullptr;
    return line;
  };
  Harness h(options);
  ASSERT_TRUE(h.wait_for_text("Aide:ALT-Z", 5000));
  h.run_ms(3000);
  h.take_sent();
  h.remote_send("ping-aux\r\n");
  // The echo comes from a real child: wait on the real clock, so that a
  // loaded machine gives it time while the simulated one moves on slowly.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool echoed = false;
  while (!echoed && std::chrono::steady_clock::now() < deadline)
    echoed = h.wait_for_sent("ping-aux", 20);
  EXPECT_TRUE(echoed) << h.sent_bytes();
  h.type("\x1bxo");  // ALT-X, O
  ASSERT_TRUE(h.wait_for_exit());
  EXPECT_FALSE(port_is_open(2));
}

}  // namespace
