// The built program in tmux: a ZMODEM send (sz over exec:) or a ZOK send
// (another copy, behind a relay) that follows a megabyte of ANSI text on
// the same line starts its receive, and the file arrives whole. The start
// text arrives inside the runs the line hands over, right behind text the
// emulator is still drawing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "e2e/zok_copies_fixture.h"
#include "support/damaging_relay.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::file_bytes;
using zoka_test::write_bytes;
using zoka_test::ZokCopies;

// A megabyte of coloured lines, as a BBS would send them, then a marker.
std::string ansi_flood() {
  std::string text;
  for (int line = 0; text.size() < (1 << 20); ++line) {
    char row[96];
    std::snprintf(row, sizeof row,
                  "\x1b[%d;%dm ligne %06d \x1b[0m texte \x1b[1;3%dm gras\x1b[K\r\n", 30 + line % 8,
                  40 + line / 8 % 8, line, line % 8);
    text += row;
  }
  return text + "FIN-DU-FLOT\r\n";
}

bool wait_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(AutoStartAfterFlood, ZmodemFromSzRightAfterAMegabyteOfAnsi) {
  if (std::system("command -v sz >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sz (lrzsz)";
  char pattern[] = "/tmp/zoka-flood-zmodem-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::filesystem::create_directory(dir + "/DL");
  std::filesystem::create_directory(dir + "/out");
  const std::string payload = zoka_test::random_bytes(300'000, 7);
  write_bytes(dir + "/out/payload.bin", payload);
  write_bytes(dir + "/flood.ans", ansi_flood());
  {
    zoka_test::TmuxSession session(
        "cd '" + dir + "' && exec '" + zoka_test::zoka_binary() + "'",
        {"ZOKA_DRIVE_C=" + dir, "ZOKA_AUDIO=off",
         "ZOKA_COM3=exec:cat flood.ans; cd out && sz -q payload.bin 2>/dev/null; echo $? >../sz"});
    EXPECT_TRUE(
        wait_until([&] { return file_bytes(dir + "/sz") == "0\n"; }, std::chrono::seconds(60)))
        << file_bytes(dir + "/sz") << session.capture();
    EXPECT_TRUE(file_bytes(dir + "/DL/payload.bin") == payload);
    EXPECT_TRUE(session.wait_for("FIN-DU-FLOT")) << session.capture();
  }
  std::filesystem::remove_all(dir);
}

TEST_F(ZokCopies, ZokSendRightAfterAMegabyteOfAnsi) {
  answer(zoka_test::no_modem);
  zoka_test::DamagingRelay relay(answering_port, zoka_test::RelayDamage{.lead = ansi_flood()});
  const std::string data = zoka_test::random_bytes(200'000, 31);
  send("after.bin", data, relay.port());
  EXPECT_TRUE(watch({"Réception Parfaite !"}, [&] { return sender_ended(); }))
      << sending->capture() << answering->capture();
  EXPECT_TRUE(seen.count("Réception Parfaite !")) << answering->capture();
  EXPECT_TRUE(received("after.bin") == data);
}

}  // namespace
