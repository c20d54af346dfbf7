// ZOK between two copies of the built program, as two users did between
// two PCs: one answers on listen:, the other is started in its send mode
// on a tcp: line to it with a wildcard; every file arrives identical.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

namespace {

TEST(ZokTwoCopiesInTmux, ASenderKilledMidwayResumesToAnIdenticalFile) {
  ProgramCopy answering_program([](ConfigBlock& b) {
    b.modem_init[0] = '\0';
    b.zok_resume = 1;
  });
  ProgramCopy sending_program([](ConfigBlock&) {});
  ASSERT_TRUE(answering_program.ok() && sending_program.ok());
  std::filesystem::create_directory(answering_program.dir() + "/DL");
  std::string data(8'000'000, '\0');
  std::mt19937 random(11);
  for (char& c : data) c = static_cast<char>(random());
  write_bytes(sending_program.dir() + "/big.bin", data);

  const std::string port = std::to_string(zoka_test::unused_tcp_port());
  TmuxSession answering(
      answering_program.path(),
      {"ZOKA_COM3=listen:" + port, "ZOKA_DRIVE_C=" + answering_program.dir(), "ZOKA_AUDIO=off"});
  ASSERT_TRUE(answering.wait_for("ALT-Z")) << answering.capture();
  const std::string send_command =
      "cd '" + sending_program.dir() + "' && '" + sending_program.path() + "' SEND ZOK big.bin";
  const std::vector<std::string> send_environment = {
      "ZOKA_COM3=tcp:127.0.0.1:" + port, "ZOKA_DRIVE_C=" + sending_program.dir(), "ZOKA_AUDIO=off"};
  const std::string received = answering_program.dir() + "/DL/big.bin";
  {
    TmuxSession sending(send_command, send_environment);
    // Killed once a good part has arrived.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(received) || std::filesystem::file_size(received) < 100'000))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(received));
  }
  // The answering user ends the receive that lost its sender.
  answering.press("C-x");
  ASSERT_TRUE(answering.wait_for("Abandon utilisateur")) << answering.capture();
  const auto kept = std::filesystem::file_size(received);
  ASSERT_GT(kept, 3000u);
  ASSERT_LT(kept, data.size());
  // Calls again once the notice has gone, as the user would.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  TmuxSession again(send_command + "; echo sent-status=$?; sleep 60", send_environment);
  EXPECT_TRUE(again.wait_for("sent-status=0", std::chrono::seconds(60)))
      << again.capture() << "\n---\n"
      << answering.capture();
  EXPECT_TRUE(file_bytes(received) == data);
}

}  // namespace
