// ZOK between two copies of the built program, as two users did between
// two PCs: one answers on listen:, the other is started in its send mode
// on a tcp: line to it with a wildcard; every file arrives identical.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/program_copy.h"
#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

using zoka_test::ProgramCopy;
using zoka_test::TmuxSession;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ZokTwoCopiesInTmux, AWildcardSendArrivesWholeAtTheAnsweringCopy) {
  // The answering PC has no modem to set up: nothing of its own reaches
  // the caller before the transfer.
  ProgramCopy answering_program([](ConfigBlock& b) { b.modem_init[0] = '\0'; });
  ProgramCopy sending_program([](ConfigBlock&) {});
  ASSERT_TRUE(answering_program.ok() && sending_program.ok());
  std::filesystem::create_directory(answering_program.dir() + "/DL");

  std::string random_bytes(300'000, '\0');
  std::mt19937 random(7);
  for (char& c : random_bytes) c = static_cast<char>(random());
  std::string runs;
  while (runs.size() < 200'000)
    runs += "Ligne " + std::string(300, ' ') + std::string(90, '-') + "\r\n";
  write_bytes(sending_program.dir() + "/random.bin", random_bytes);
  write_bytes(sending_program.dir() + "/runs.bin", runs);

  const std::string port = std::to_string(zoka_test::unused_tcp_port());
  TmuxSession answering(
      answering_program.path(),
      {"ZOKA_COM3=listen:" + port, "ZOKA_DRIVE_C=" + answering_program.dir(), "ZOKA_AUDIO=off"});
  ASSERT_TRUE(answering.wait_for("ALT-Z")) << answering.capture();
  TmuxSession sending("cd '" + sending_program.dir() + "' && '" + sending_program.path() +
                          "' SEND ZOK '*.BIN'; echo sent-status=$?; sleep 60",
                      {"ZOKA_COM3=tcp:127.0.0.1:" + port, "ZOKA_DRIVE_C=" + sending_program.dir(),
                       "ZOKA_AUDIO=off"});
  ASSERT_TRUE(sending.wait_for("sent-status=0", std::chrono::seconds(60))) << sending.capture();
  // The transfer windows cover the earlier lines; the last one shows.
  EXPECT_TRUE(sending.wait_for("Envoi de runs.bin par ZOK")) << sending.capture();
  EXPECT_TRUE(file_bytes(answering_program.dir() + "/DL/random.bin") == random_bytes);
  EXPECT_TRUE(file_bytes(answering_program.dir() + "/DL/runs.bin") == runs);
}

}  // namespace
