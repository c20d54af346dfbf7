// The upload and download menus: layout and moves, the 8-bit notice, the
// file dialogs with their folders and suffixes, the notices.
#include "transfer/menus/protocol_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "transfer/crc16.h"
#include "transfer/line_fixture.h"

namespace {

void key(uint8_t character, uint8_t scan = 0x1E) {
  pc::keyboard_event(scan, character, 0);
}
void up() {
  key(0, 0x48);
}
void down() {
  key(0, 0x50);
}
void enter() {
  key(13, 0x1C);
}
void escape() {
  key(27, 0x01);
}
void type(const std::string& text) {
  for (char c : text) key(static_cast<uint8_t>(c));
}

class MenuTest : public ScriptedLineTest {
 protected:
  void SetUp() override {
    ScriptedLineTest::SetUp();
    std::snprintf(config.upload_dir, sizeof config.upload_dir, "%s/", dir.c_str());
    std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", dir.c_str());
  }
  // Runs `step` at `seconds` while the menu waits.
  void at(double seconds, std::function<void()> step) {
    host.at(static_cast<uint64_t>(seconds * 1e6), std::move(step));
  }
};

TEST_F(MenuTest, SendMenuMovesWithoutWrapping) {
  std::string title, first, highlight_after_up, highlight_last;
  at(1, [&] {
    title = text_at(24, 12, 20);
    first = text_at(21, 14, 25);
    up();
  });
  at(2, [&] {
    highlight_after_up = std::to_string(read_attr_at(22, 14));
    for (int i = 0; i < 8; ++i) down();
  });
  at(3, [&] {
    highlight_last = std::to_string(read_attr_at(22, 20)) + " " + text_at(21, 20, 25);
    escape();
  });
  send_protocol_menu();
  EXPECT_EQ(title, " Protocole d'Envoi:");
  EXPECT_EQ(first, " ZOK (Prot. Mirvel 7bits)");
  EXPECT_EQ(highlight_after_up, "112");
  EXPECT_EQ(highlight_last, "112  Z-MODEM");
  EXPECT_EQ(text_at(20, 12, 27), "") << "the screen is back";
}

TEST_F(MenuTest, SevenBitLinesOnlyAllowZokAndAscii) {
  line_settings.data_bits = 7;
  std::string notice, dialog;
  at(1, [] { key('x'); });
  at(2, [&] { notice = text_at(25, 17, 20) + "|" + text_at(25, 20, 20); });
  send_protocol_menu();
  EXPECT_EQ(notice, "Les Protocoles de la|qu'en 8 bits data !!");

  at(6, [] { key('a'); });
  at(7, [&] {
    dialog = text_at(7, 10, 24) + "|" + text_at(6, 13, 30);
    escape();
  });
  send_protocol_menu();
  EXPECT_EQ(dialog, " Fichier à envoyer sous|[Terminez le nom par '* 'si 75"_cp437);

  notice.clear();
  at(10, [] { key('o'); });
  at(11, [&] { notice = text_at(25, 17, 20); });
  receive_protocol_menu();
  EXPECT_EQ(notice, "Les Protocoles de la");
}

TEST_F(MenuTest, TypedNameWithDollarGoesToTheAsciiSendPaced) {
  write_file("texte.txt", "ab\n");
  std::string prefilled;
  at(1, [] {
    down();
    enter();
  });
  at(2, [&] {
    prefilled = text_at(6, 12, 60);
    type("texte.txt$");
    enter();
  });
  const uint64_t start = pc::now_us();
  send_protocol_menu();
  EXPECT_EQ(prefilled, dir + "/");
  EXPECT_EQ(sent(), "ab\r");
  EXPECT_GE(pc::now_us() - start, 2'000'000u + 3 * 130'000u);
}

TEST_F(MenuTest, MissingFileAndExistingFileNotices) {
  std::string notice;
  at(1, [] { key('K'); });
  at(2, [] {
    type("absent.txt");
    enter();
  });
  at(5, [&] {
    notice = text_at(10, 11, 47);
    key(' ');
  });
  send_protocol_menu();
  EXPECT_EQ(notice, " Fichier non trouvé !!! Appuyez sur une touche"_cp437);
  EXPECT_EQ(sent(), "");

  write_file("garde.bin", "kept");
  std::string question, again;
  at(6, [] { key('x'); });
  at(7, [] {
    type("garde.bin");
    enter();
  });
  at(10, [&] {
    question = text_at(10, 11, 41);
    key('n');
  });
  at(12, [&] {
    again = text_at(6, 12, 60);
    escape();
  });
  receive_protocol_menu();
  EXPECT_EQ(question, " Il existe déja ! On le remplace ? (O/N):"_cp437);
  EXPECT_EQ(again, dir + "/") << "asked again from the download folder";
  EXPECT_EQ(read_file("garde.bin"), "kept");
  EXPECT_EQ(sent(), "");
}

// A received file takes its name only when whole, and a name that is a
// link is replaced itself, never written through: the old file survives a
// failed receive (XMODEM cancelled, JMODEM with no sender), the file a
// link points to is never touched.
TEST_F(MenuTest, ReceiveReplacesOnlyWhenWholeAndNeverThroughALink) {
  std::filesystem::create_directory(path("out"));
  const std::string data(128, 'n');
  const uint16_t check = crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  const std::string good = std::string("\x01\x01\xfe") + data + static_cast<char>(check >> 8) +
                           static_cast<char>(check & 0xFF) + "\x04\x04";
  struct Case {
    char protocol;
    const char* name;
    const char* link_to;  // nullptr: a file "old" of the user's
    std::string sender;
    std::string expected;
  } cases[] = {
      {'x', "user.bin", nullptr, good, data},
      {'x', "user.bin", nullptr, "\x18", "old"},
      {'x', "link.bin", "out/target.txt", good, data},
      {'x', "gone.bin", "out/made-outside", good, data},
      {'j', "user.bin", nullptr, "", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.protocol) + " " + c.name + " " + std::to_string(c.sender.size()));
    write_file("out/target.txt", "outside");
    std::filesystem::remove(path(c.name));
    if (c.link_to)
      std::filesystem::create_symlink(path(c.link_to), path(c.name));
    else
      write_file(c.name, "old");
    line.inject(c.sender);
    std::string question;
    const uint64_t now = pc::now_us();
    host.at(now + 1'000'000, [&] { key(c.protocol); });
    host.at(now + 2'000'000, [&] {
      type(c.name);
      enter();
    });
    host.at(now + 4'000'000, [&] {
      question = text_at(10, 11, 41);
      key('o');
    });
    receive_protocol_menu();
    EXPECT_EQ(question, " Il existe déja ! On le remplace ? (O/N):"_cp437);
    EXPECT_FALSE(std::filesystem::is_symlink(path(c.name)) && c.sender == good);
    EXPECT_EQ(read_file(c.name), c.expected);
    EXPECT_EQ(read_file("out/target.txt"), "outside");
    EXPECT_FALSE(std::filesystem::exists(path("out/made-outside")));
    EXPECT_FALSE(std::filesystem::exists(path(std::string(".") + c.name + ".part")));
  }
}

}  // namespace
