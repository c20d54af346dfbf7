// The help screen (ALT-Z) and the start screen in the running program: the
// page's layout, the companion module line, the key pressed on the page
// run as a command, and the block letters of the start screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/session.h"
#include "commands_fixture.h"
#include "core/environment_options.h"
#include "pc/cp437.h"
#include "pc/video.h"
#include "screen/mouse.h"
#include "term/terminal.h"

namespace {

using zoka_test::alt;
using zoka_test::CommandKeys;

struct Placed {
  int col, row;
  const char* text;  // CP437
  uint8_t attr;
};

const Placed kHelpTexts[] = {
    {3, 0, "Zoka Version 1.31", 0x70},
    {20, 1, " Fonctions disponibles par la touche ALT ", 0x1E},
    {20, 2, " ─────────────────────────────────────── "_cp437, 0x1E},
    {5, 4, "──────────"_cp437, 0x17},
    {15, 4, "TERMINAL", 0x70},
    {5, 6, "ALT-A: Terminal ANSI-bbs", 0x17},
    {5, 13, "ALT-=: en Ansi,mode DoorWay", 0x17},
    {42, 4, "COMMUNICATION", 0x70},
    {35, 6, "ALT-B: Envoie un Break", 0x17},
    {35, 12, "ALT_F: Full Screen / Status", 0x17},
    {35, 13, "ALT-G: Rappelle la ligne", 0x17},
    // The windows the row modes need, where files go, the ALT-J rule.
    {63, 4, "────"_cp437, 0x17},
    {67, 4, "FENETRE", 0x70},
    {63, 5, "25 l.: 80x24", 0x17},
    {63, 9, "50 l.: 80x49", 0x17},
    {63, 12, "Log, mémo: dans"_cp437, 0x17},
    {63, 16, "C:\\DL\\", 0x17},
    {63, 18, "PrtScr, Maj-F12", 0x17},
    {63, 20, "cmd * : attend", 0x17},
    {16, 14, "DIVERS", 0x70},
    {5, 15, "ALT-I: Inversion Pavi V23", 0x17},
    {5, 22, "ALT-Z: Cet écran d'aide..."_cp437, 0x17},
    {35, 14, "───────────────────────────"_cp437, 0x17},
    {35, 15, "ALT-M: Définition Macros"_cp437, 0x17},
    {35, 16, "ALT-1:┐ 10 touches d'envoi"_cp437, 0x17},
    {35, 20, "ALT-N:Date et heure système"_cp437, 0x17},
    {35, 22, "- Appuyez sur une touche -", 0x97},
};

class HelpScreen : public CommandKeys {
 protected:
  void open_help() {
    key(alt('z'));
    ASSERT_NE(h->screen_text().find("Fonctions disponibles"), std::string::npos);
  }
};

TEST_F(HelpScreen, PageLayout) {
  start();
  open_help();
  for (const Placed& p : kHelpTexts) {
    const std::string text = p.text;
    const int count = static_cast<int>(text.size());
    EXPECT_EQ(cells(p.col, p.row, count), text) << p.col << "," << p.row;
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(h->attr_at(p.col + i, p.row), p.attr) << p.col + i << "," << p.row;
  }
  // The frame of the whole page, no shadow at the edge.
  EXPECT_EQ(h->char_at(0, 12), 0xDB);
  EXPECT_EQ(h->char_at(79, 12), 0xDB);
  EXPECT_EQ(h->char_at(40, 24), 0xDC);
  EXPECT_EQ(h->attr_at(79, 24), 0x17);
  // Without a companion module there is no password line: the recording
  // key has the row under the fourth group.
  EXPECT_EQ(cells(35, 21, 27), "ALT-O:Enregistre la session");
  EXPECT_EQ(cells(35, 23, 27), std::string(27, ' '));
  EXPECT_TRUE(pc::video_state().cursor_start & 0x20);  // cursor hidden
}

TEST_F(HelpScreen, PasswordLineOnlyWithACompanionModuleFile) {
  start();
  const std::string module =
      std::filesystem::path(h->image_path()).parent_path().string() + "/ZOKA.DIA";
  std::ofstream(module) << "module";
  find_companion_module();  // as start-up looks for it beside the program
  ASSERT_NE(companion_path[0], '\0');
  open_help();
  EXPECT_EQ(cells(35, 21, 27), "CNTRL-SPACE: Mot de Passe  ");
  EXPECT_EQ(cells(35, 23, 27), "ALT-O:Enregistre la session");
}

TEST_F(HelpScreen, ACommandKeyOnThePageRunsAtOnce) {
  start();
  const std::string before = h->screen_text();
  open_help();
  key(alt('e'));
  EXPECT_EQ(local_echo, 1);
  EXPECT_EQ(cells(25, 24, 3), "HDX");
  EXPECT_EQ(h->screen_text().find("Fonctions disponibles"), std::string::npos);
  EXPECT_FALSE(pc::video_state().cursor_start & 0x20);
}

TEST_F(HelpScreen, AnyOtherKeyOnlyClosesThePage) {
  start();
  const std::string before = h->screen_text();
  open_help();
  key("a");
  EXPECT_EQ(h->screen_text(), before);
  EXPECT_EQ(h->take_sent(), "");
}

TEST_F(HelpScreen, AltXOnThePageGoesStraightToTheExitDialog) {
  start();
  const std::string before = h->screen_text();
  open_help();
  h->type(alt('x'));
  ASSERT_TRUE(h->wait_for_text("Sortir du programme"));
  EXPECT_EQ(h->screen_text().find("Fonctions disponibles"), std::string::npos);
  key("n");
  EXPECT_EQ(h->screen_text(), before);
  EXPECT_FALSE(h->exited());
}

TEST_F(HelpScreen, HelpKeyOnThePageShowsItAgain) {
  start();
  open_help();
  key(alt('z'));
  EXPECT_NE(h->screen_text().find("Fonctions disponibles"), std::string::npos);
  key("a");
  EXPECT_EQ(h->screen_text().find("Fonctions disponibles"), std::string::npos);
}

// The start screen of a TTY session sits at the top-left corner.
TEST_F(CommandKeys, StartScreenLayout) {
  start();
  EXPECT_EQ(h->char_at(0, 0), 0xDB);
  EXPECT_EQ(h->char_at(39, 20), 0xDB);
  EXPECT_EQ(h->attr_at(20, 1), 0x1F);
  // Five rows of block letters, 27 cells from column 6, nothing else.
  const std::string blocks = "\xDB\xDF\xDC\xDD\xDE ";
  int first_col = 80, last_col = 0;
  for (int row = 2; row <= 6; ++row) {
    const std::string letters = cells(1, row, 38);
    EXPECT_EQ(letters.find_first_not_of(blocks), std::string::npos) << row;
    first_col = std::min(first_col, 1 + static_cast<int>(letters.find_first_not_of(' ')));
    last_col = std::max(last_col, 1 + static_cast<int>(letters.find_last_not_of(' ')));
    EXPECT_EQ(h->attr_at(6, row), 0x1E);
  }
  EXPECT_EQ(first_col, 6);
  EXPECT_EQ(last_col, 32);
  const std::string credit = cells(1, 8, 30);
  EXPECT_EQ(credit.substr(23), "Version");
  EXPECT_EQ(cells(32, 8, 4), "1.31");
  EXPECT_EQ(h->attr_at(32, 8), 0x1B);
  EXPECT_EQ(cells(1, 10, 38), " Programme simple  de  communications ");
  EXPECT_EQ(cells(1, 12, 35), " BBS ou certains serveurs Vidéotex."_cp437);
  EXPECT_NE(cells(1, 14, 38), std::string(38, ' '));
  EXPECT_EQ(h->attr_at(2, 14), 0x17);
  EXPECT_EQ(cells(1, 16, 32), "       Ecran d'aide :tapez ALT-Z");
  EXPECT_EQ(cells(1, 17, 32), "       Configuration:tapez ALT-S");
  EXPECT_EQ(cells(1, 18, 32), std::string(32, ' '));  // no mouse
  EXPECT_EQ(h->attr_at(1, 19), 0x70);
  EXPECT_EQ(h->attr_at(38, 19), 0x70);
}

}  // namespace
