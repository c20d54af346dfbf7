// The built program started as a user starts it from a shell: the
// informational options and the start-up failures that end it before the
// screen is taken, with their messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/telnet_server.h"
#include "support/tmux_session.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;  // stdout and stderr
};

// Runs the program with its standard input from /dev/null and no terminal.
ProgramRun run_program_command(const std::string& shell_command) {
  const std::string command = shell_command + " </dev/null 2>&1";
  ProgramRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

ProgramRun run_program(const std::string& arguments) {
  return run_program_command("'" + zoka_test::zoka_binary() + "' " + arguments);
}

// The same under a pseudo-terminal (script), for what needs a screen.
ProgramRun run_in_terminal(const std::string& command, const std::string& environment) {
  const std::string quoted = environment + " " + command;
  return run_program_command("script -qec \"" + quoted + "\" /dev/null");
}

TEST(ProgramOptions, HelpNamesTheVariablesBackendsAndCommandLines) {
  const ProgramRun run = run_program("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* word :
       {"ZOKA_COM1", "ZOKA=MONO", "COMSPEC",     "telnet:",           "exec:",
        "pty",       "modem",     "SEND XMODEM", "-N VITESSE FORMAT", "telnet://",
        "ssh://",    "rlogin://", "HÔTE:PORT",   "--videotex",        "--ansi",
        "--tty",     "--qnx",     "kxtel",       "minitel",           "none",
        "listen:",   "ALT-G",     "ALT-O",       "ZOKA_CAST",         ".config/zoka/settings"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(ProgramOptions, AnAddressThatCannotBeCalledStopsWithItsReason) {
  const std::string refused = "127.0.0.1:" + std::to_string(zoka_test::unused_tcp_port());
  const struct {
    std::string words, says;
  } cases[] = {
      {"telnet://", "zoka: telnet://: il faut un hôte"},
      {"127.0.0.1:1 127.0.0.1:2", "une seule adresse"},
      {refused, "zoka: telnet:" + refused + ": connexion refusée"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(c.words);
    EXPECT_NE(run.status, 0) << c.words;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
}

TEST(ProgramOptions, ImportPhonebookAddsTheListAndSaysHowMany) {
  char folder[] = "/tmp/zoka-import-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string dir = folder;
  {
    FILE* list = std::fopen((dir + "/list.ini").c_str(), "w");
    ASSERT_TRUE(list);
    std::fputs("[Un BBS]\nAddress=bbs.example.org\nPort=2323\n[Vide]\n", list);
    std::fclose(list);
  }
  const std::string env = "ZOKA_PHONEBOOK='" + dir + "/phonebook' ";
  const ProgramRun run = run_program_command(env + "'" + zoka_test::zoka_binary() +
                                             "' --import-phonebook '" + dir + "/list.ini'");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("1 ajoutée, 1 ignorée"), std::string::npos) << run.out;
  const ProgramRun missing = run_program("--import-phonebook '" + dir + "/none.ini'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("none.ini"), std::string::npos) << missing.out;
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The option without its file, with two, or given what is no list file:
// each says what is wrong, none is called an unknown option.
TEST(ProgramOptions, ImportPhonebookMisusesAreNamed) {
  const struct {
    std::string words;
    int status;
    std::string says;
  } cases[] = {
      {"--import-phonebook", 2, "zoka: --import-phonebook : il faut le fichier de la liste"},
      {"--import-phonebook a.ini b.ini", 2, "zoka: --import-phonebook : il faut le fichier"},
      {"--import-phonebook /tmp", 1, "zoka: /tmp : c'est un dossier"},
      {"--import-phonebook /dev/null", 1, "zoka: /dev/null : ce n'est pas un fichier ordinaire"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(c.words);
    EXPECT_EQ(run.status, c.status) << c.words;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.words << ": " << run.out;
    EXPECT_EQ(run.out.find("option inconnue"), std::string::npos) << run.out;
  }
}

TEST(ProgramOptions, VersionNamesTheVersionText) {
  const ProgramRun run = run_program("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("zoka 1.31", 0), 0u) << run.out;
}

// In a terminal and with standard output redirected alike: the switch is
// judged before anything needs a screen.
TEST(ProgramOptions, BadAuxiliarySwitchIsASyntaxErrorWithStatus2) {
  for (const char* args : {"/5 9600 N", "-2 600 N", "-2 9600 X", "-2"}) {
    const std::string command = "'" + zoka_test::zoka_binary() + "' " + args;
    for (const ProgramRun& run : {run_in_terminal(command, ""), run_program(args)}) {
      EXPECT_EQ(run.status, 2) << args;
      EXPECT_NE(run.out.find("Erreur de syntaxe dans la commande de port auxiliaire"),
                std::string::npos)
          << args << ": " << run.out;
    }
  }
}

// An option nobody knows is named as such, in a terminal or not; the
// auxiliary switch keeps its own message.
TEST(ProgramOptions, AnUnknownOptionIsNamedWithStatus2) {
  for (const char* args : {"--frobnicate", "-x", "--aide 2"}) {
    const std::string command = "'" + zoka_test::zoka_binary() + "' " + args;
    for (const ProgramRun& run : {run_in_terminal(command, ""), run_program(args)}) {
      EXPECT_EQ(run.status, 2) << args;
      EXPECT_NE(run.out.find(std::string("zoka: option inconnue : ") +
                             std::string(args).substr(0, std::string(args).find(' '))),
                std::string::npos)
          << args << ": " << run.out;
      EXPECT_EQ(run.out.find("Erreur de syntaxe"), std::string::npos) << args << ": " << run.out;
    }
  }
}

// The send mode's exit status tells a script how the send went. Each case
// runs the program in a scratch folder holding "here.txt", its line a
// small peer; `timeout` bounds every run.
TEST(ProgramOptions, SendModeExitsWithWhatHappened) {
  char dir_pattern[] = "/tmp/zoka-send-XXXXXX";
  ASSERT_NE(mkdtemp(dir_pattern), nullptr);
  const std::string dir = dir_pattern;
  ASSERT_EQ(std::system(("printf 'some text' > '" + dir + "/here.txt'").c_str()), 0);
  struct Case {
    const char* arguments;
    const char* peer;  // the line's program
    int status;
  } cases[] = {
      {"SEND ZOK absent.txt", "cat", 3},
      {"SEND XMODEM absent.txt", "cat", 3},
      {"SEND ZOK", "cat", 2},
      {"SEND KERMIT here.txt", "cat", 2},
      {"SEND XMODEM here.txt", "rx -q received.txt", 0},
      // The receiver cancels before the first block.
      {"SEND XMODEM here.txt", "printf '\\030\\030\\030'; sleep 20", 4},
      // A receiver that refuses the header, one that breaks off after it.
      {"send zok here.txt", "printf '?\\r'; sleep 20", 4},
      {"SEND ZOK here.txt", "printf '!03\\r'; sleep 1; printf '\\r#BREAK#\\r'; sleep 20", 4},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_program_command(
        "cd '" + dir + "' && ZOKA_DRIVE_C='" + dir + "' ZOKA_AUDIO=off ZOKA_COM3=\"exec:" + c.peer +
        "\" timeout 30 '" + zoka_test::zoka_binary() + "' " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << " / " << c.peer << ": " << run.out;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ProgramOptions, ProgramWithoutItsImageStopsWithStatus1AndOneLine) {
  char dir_pattern[] = "/tmp/zoka-noimage-XXXXXX";
  ASSERT_NE(mkdtemp(dir_pattern), nullptr);
  const std::string dir = dir_pattern;
  // A copy whose trailer is cut off, as a careless strip or copy leaves it.
  const std::string copy = dir + "/zoka";
  ASSERT_EQ(std::system(("cp '" + zoka_test::zoka_binary() + "' '" + copy +
                         "' && truncate -s -16 '" + copy + "'")
                            .c_str()),
            0);
  const ProgramRun run = run_in_terminal("'" + copy + "'", "ZOKA_COM3=loop");
  std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("zoka"), std::string::npos) << run.out;
}

TEST(ProgramOptions, UnopenableLinePortIsNamedThenThePortProblem) {
  const ProgramRun run = run_in_terminal("'" + zoka_test::zoka_binary() + "'",
                                         "ZOKA_COM3=tty:/dev/nonexistent-zoka-port");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("ZOKA_COM3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Problème de gestion port série... ?"), std::string::npos) << run.out;
}

TEST(ProgramOptions, BadBackendValueIsNamed) {
  const ProgramRun run =
      run_in_terminal("'" + zoka_test::zoka_binary() + "'", "ZOKA_COM3=carrier-pigeon");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("ZOKA_COM3=carrier-pigeon"), std::string::npos) << run.out;
}

}  // namespace
