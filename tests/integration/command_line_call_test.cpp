// The command-line words that name an address to call and the emulation
// to start in, taken out before the program reads the others.
#include "app/command_line_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::string> words;  // after the program's name
  int emulation;
  std::string line_value;
  std::vector<std::string> left;  // after the program's name
  bool error = false;
};

TEST(CommandLineCall, AddressesAndEmulationsAreTakenOthersKeepTheirMeaning) {
  const Case cases[] = {
      {{}, -1, "", {}},
      {{"telnet://bbs.example.org"}, -1, "telnet:bbs.example.org", {}},
      {{"telnet://bbs.example.org:2323/"}, -1, "telnet:bbs.example.org:2323", {}},
      {{"bbs.example.org:2323"}, -1, "telnet:bbs.example.org:2323", {}},
      {{"[::1]:2323"}, -1, "telnet:[::1]:2323", {}},
      {{"ssh://jo@host:2222"}, -1, "ssh:jo@host:2222", {}},
      // A scheme in capitals is the same scheme.
      {{"TELNET://bbs.example.org:23"}, -1, "telnet:bbs.example.org:23", {}},
      {{"Ssh://jo@host"}, -1, "ssh:jo@host", {}},
      {{"WSS://minitel.example.org/ws"}, -1, "wss://minitel.example.org/ws", {}},
      {{"rlogin://jo@host"}, -1, "rlogin:jo@host", {}},
      {{"--videotex", "wss://minitel.example.org/ws"}, 2, "wss://minitel.example.org/ws", {}},
      {{"ws://127.0.0.1:8080/", "--qnx"}, 3, "ws://127.0.0.1:8080/", {}},
      {{"--tty"}, 0, "", {}},
      {{"--ansi", "MOT"}, 1, "", {"MOT"}},
      // The forms the program always had: the word that skips the modem's
      // set-up, the auxiliary switch, the send mode (its words are files).
      {{"MOT"}, -1, "", {"MOT"}},
      {{"host"}, -1, "", {"host"}},
      {{"-2", "9600", "N"}, -1, "", {"-2", "9600", "N"}},
      {{"/2", "9600", "N"}, -1, "", {"/2", "9600", "N"}},
      {{"send", "ZOK", "a:1", "--tty"}, -1, "", {"send", "ZOK", "a:1", "--tty"}},
      {{"--help"}, -1, "", {"--help"}},
      {{"host:port"}, -1, "", {"host:port"}},
      {{"C:\\DL"}, -1, "", {"C:\\DL"}},
      // Plain mistakes stop the program with a line saying why.
      {{"telnet://"}, -1, "", {}, true},
      {{"telnet://host/path"}, -1, "", {}, true},
      {{"bad host:23"}, -1, "", {}, true},
      {{"a:1", "b:2"}, -1, "", {}, true},
      // An address of a kind the program does not call is not a word to
      // keep.
      {{"http://bbs.example.org"}, -1, "", {}, true},
      {{"--videotex", "minitel://3615"}, -1, "", {}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"zoka"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string trace;
    for (const auto& word : c.words) trace += word + " ";
    SCOPED_TRACE(trace);
    const CommandLineCall call = take_command_line_call(words);
    EXPECT_EQ(!call.error.empty(), c.error) << call.error;
    if (c.error) {
      EXPECT_EQ(call.error.rfind("zoka: ", 0), 0u);
      continue;
    }
    EXPECT_EQ(call.emulation, c.emulation);
    EXPECT_EQ(call.line_value, c.line_value);
    std::vector<std::string> left{"zoka"};
    left.insert(left.end(), c.left.begin(), c.left.end());
    EXPECT_EQ(call.words, left);
  }
}

}  // namespace
