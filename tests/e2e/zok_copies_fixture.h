// Two copies of the built program for ZOK between them: one answers on
// listen:, the other is started in its send mode on a tcp: line, each in a
// tmux session of its own, each in a scratch folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/program_copy.h"
#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace zoka_test {

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string random_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// An answering copy without a modem to set up: nothing of its own reaches
// the caller before the transfer.
inline void no_modem(ConfigBlock& b) {
  b.modem_init[0] = '\0';
}

class ZokCopies : public ::testing::Test {
 protected:
  // The answering copy, its settings changed by `edit`, waiting on a
  // port of its own with an empty download folder.
  void answer(const std::function<void(ConfigBlock&)>& edit) {
    answering_program = std::make_unique<ProgramCopy>(edit);
    sending_program = std::make_unique<ProgramCopy>([](ConfigBlock&) {});
    ASSERT_TRUE(answering_program->ok() && sending_program->ok());
    std::filesystem::create_directory(answering_program->dir() + "/DL");
    answering_port = unused_tcp_port();
    answering = std::make_unique<TmuxSession>(
        answering_program->path(),
        std::vector<std::string>{"ZOKA_COM3=listen:" + std::to_string(answering_port),
                                 "ZOKA_DRIVE_C=" + answering_program->dir(), "ZOKA_AUDIO=off"});
    ASSERT_TRUE(answering->wait_for("ALT-Z")) << answering->capture();
  }

  // A file beside the sending copy.
  void put(const std::string& name, const std::string& bytes) const {
    write_bytes(sending_program->dir() + "/" + name, bytes);
  }
  // Sends the files `names` matches to `port` (the answering copy's, or a
  // relay's) from the command line.
  void send(const std::string& names, uint16_t port) {
    sending = std::make_unique<TmuxSession>(
        "cd '" + sending_program->dir() + "' && '" + sending_program->path() + "' SEND ZOK '" +
            names + "'; echo sent-status=$?; sleep 60",
        std::vector<std::string>{"ZOKA_COM3=tcp:127.0.0.1:" + std::to_string(port),
                                 "ZOKA_DRIVE_C=" + sending_program->dir(), "ZOKA_AUDIO=off"});
  }
  void send(const std::string& name, const std::string& bytes, uint16_t port) {
    put(name, bytes);
    send(name, port);
  }

  // Sends `bytes` as `name` to the answering copy until its packets come in.
  void send_until_receiving(const std::string& name, const std::string& bytes) {
    send(name, bytes, answering_port);
    ASSERT_TRUE(answering->wait_for("Reçoit le Paquet", std::chrono::seconds(30)))
        << answering->capture();
  }

  std::string received(const std::string& name) const {
    return file_bytes(answering_program->dir() + "/DL/" + name);
  }

  // Watches both screens until `done` holds or the time-out passes; every
  // text of `markers` either screen showed meanwhile is noted in `seen`.
  bool watch(const std::vector<std::string>& markers, const std::function<bool()>& done,
             std::chrono::seconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string screens = answering->capture() + "\n" + sending->capture();
      for (const std::string& marker : markers)
        if (screens.find(marker) != std::string::npos) seen.insert(marker);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool sender_ended() const { return sending->capture().find("sent-status=") != std::string::npos; }
  bool receive_window_open() const {
    return answering->capture().find("RECEPTION  ZOK") != std::string::npos;
  }

  std::unique_ptr<ProgramCopy> answering_program, sending_program;
  uint16_t answering_port = 0;
  std::unique_ptr<TmuxSession> answering, sending;
  std::set<std::string> seen;
};

}  // namespace zoka_test
