// Session recordings of the built program in tmux, as a user makes them:
// ZOKA_CAST names a file that is already there, so the recording goes to a
// numbered name beside it and the file is left alone; ALT-O stops it; the
// help screen names the key, which starts a second recording with a name
// of its own, through a window change. Both files pass the format check
// (Python's JSON reader, line by line), and the first one played back by
// asciinema shows what the program showed.
#include <glob.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace {

using zoka_test::TmuxSession;

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) out = "FAILED: " + out;
  return out;
}

// The format check's summary of `path` (or FAILED and why).
std::string checked(const std::string& path) {
  return run("python3 " ZOKA_SOURCE_DIR "/tests/support/cast_check.py '" + path + "' 2>&1");
}

bool wait_for_file(const std::string& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<std::string> files_matching(const std::string& pattern) {
  std::vector<std::string> found;
  glob_t matches{};
  if (glob(pattern.c_str(), 0, nullptr, &matches) == 0)
    for (size_t i = 0; i < matches.gl_pathc; ++i) found.emplace_back(matches.gl_pathv[i]);
  globfree(&matches);
  return found;
}

// A server that sends a few lines in CP437 (accents, box drawing), then
// echoes what it is sent.
const char kServer[] =
    "ZOKA_COM3=exec:printf 'caf\\202 du serveur \\311\\315\\273\\r\\n"
    "deuxi\\212me ligne \\260\\261\\262\\r\\n'; exec cat";

class SessionCastInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-cast-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(std::system("command -v asciinema >/dev/null"), 0)
        << "asciinema is needed to play recordings back (scripts/deps.sh installs it)";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(SessionCastInTmux, RecordedPlayedBackAndNeverOverwriting) {
  std::ofstream(dir_ + "/session.cast") << "keep";
  TmuxSession session(
      "cd '" + dir_ + "' && " + zoka_test::zoka_binary() + " 2>'" + dir_ + "/stderr'",
      {kServer, "ZOKA_AUDIO=off", "ZOKA_CAST=" + dir_ + "/session.cast"}, 80, 25);
  ASSERT_TRUE(session.wait_for("deuxième ligne ░▒▓")) << session.capture();

  // ALT-O stops the recording ZOKA_CAST started, under the numbered name.
  session.press("M-o");
  ASSERT_TRUE(session.wait_for("Enregistrement terminé")) << session.capture();
  EXPECT_TRUE(session.wait_for(dir_ + "/session-1.cast")) << session.capture();
  ASSERT_TRUE(session.wait_until_gone("Enregistrement terminé")) << session.capture();
  const std::string recorded_screen = session.capture();

  // The help screen names the key, and the key works from it.
  session.press("M-z");
  ASSERT_TRUE(session.wait_for("ALT-O:Enregistre la session")) << session.capture();
  session.press("M-o");
  ASSERT_TRUE(session.wait_for("Enregistrement de la session dans")) << session.capture();
  EXPECT_TRUE(session.wait_for(dir_ + "/zoka-")) << session.capture();
  ASSERT_TRUE(session.wait_until_gone("Enregistrement de la session")) << session.capture();
  session.type("avant");
  ASSERT_TRUE(session.wait_for("avant")) << session.capture();
  session.resize(100, 30);
  ASSERT_TRUE(session.wait_for_pane([&](const std::string&) {
    return session.pane_format("#{window_width}x#{window_height}") == "100x30";
  })) << session.pane_format("#{window_width}x#{window_height}");
  session.type("apres");
  ASSERT_TRUE(session.wait_for("apres")) << session.capture();
  session.press("M-x");
  ASSERT_TRUE(session.wait_for("Sortir du programme")) << session.capture();
  session.type("O");
  ASSERT_TRUE(session.wait_until_exited()) << session.capture();

  EXPECT_EQ(file_text(dir_ + "/session.cast"), "keep");
  const std::string first = checked(dir_ + "/session-1.cast");
  EXPECT_EQ(first.find("FAILED"), std::string::npos) << first;
  EXPECT_NE(first.find("\"width\": 80, \"height\": 25"), std::string::npos) << first;
  EXPECT_NE(first.find("\"term\": \"xterm-256color\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"resizes\": []"), std::string::npos) << first;

  const std::vector<std::string> keyed = files_matching(dir_ + "/zoka-*.cast");
  ASSERT_EQ(keyed.size(), 1u);
  const std::string second = checked(keyed[0]);
  EXPECT_EQ(second.find("FAILED"), std::string::npos) << second;
  EXPECT_NE(second.find("\"resizes\": [\"100x30\"]"), std::string::npos) << second;
  const std::string said = file_text(dir_ + "/stderr");
  EXPECT_NE(said.find("session enregistrée dans " + keyed[0]), std::string::npos) << said;

  // Played back in a terminal of the recording's size, the recording ends
  // on the screen the program showed when it was stopped.
  TmuxSession player("export ASCIINEMA_CONFIG_HOME='" + dir_ + "/player'; asciinema play -i 0.2 '" +
                         dir_ + "/session-1.cast'; touch '" + dir_ + "/played'; exec sleep 600",
                     {}, 80, 25);
  ASSERT_TRUE(wait_for_file(dir_ + "/played", std::chrono::seconds(30))) << player.capture();
  EXPECT_EQ(player.capture(), recorded_screen);
}

}  // namespace
