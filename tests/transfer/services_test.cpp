// The services every transfer shares: CRC, names, suffixes, file sizes and
// dates, the progress fields and the four window layouts.
#include "transfer/services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "screen/screen_fixture.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/crc16.h"
#include "transfer/crc32.h"
#include "transfer/menus/status_window.h"

namespace {

TEST(Crc16, CheckValueAndRunningRegisterAgree) {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc16(digits, sizeof digits), 0x31C3);
  EXPECT_EQ(crc16(digits, 0), 0);
  uint16_t running = 0;
  for (uint8_t byte : digits) running = crc16_update(running, byte);
  EXPECT_EQ(running, 0x31C3);
}

// The block forms take eight bytes a step: every length and start around
// the steps must give what the byte-at-a-time register gives, from any
// starting register.
TEST(Crc, BlockFormsAgreeWithTheRegisterByteByByte) {
  std::vector<uint8_t> data(600);
  std::mt19937 random(7);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc32(digits, sizeof digits), 0xCBF43926u);
  for (size_t start = 0; start < 9; ++start)
    for (size_t length = 0; start + length <= data.size(); length += length < 40 ? 1 : 37) {
      const uint8_t* bytes = data.data() + start;
      const uint16_t crc16_from = static_cast<uint16_t>(random());
      const uint32_t crc32_from = static_cast<uint32_t>(random());
      uint16_t expected16 = crc16_from;
      uint32_t expected32 = crc32_from;
      for (size_t i = 0; i < length; ++i) {
        expected16 = crc16_update(expected16, bytes[i]);
        expected32 = crc32_update(expected32, bytes[i]);
      }
      EXPECT_EQ(crc16_update(crc16_from, bytes, length), expected16) << start << " " << length;
      EXPECT_EQ(crc32_update(crc32_from, bytes, length), expected32) << start << " " << length;
    }
}

TEST(TransferName, ShortLowerCaseNames) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\UL\\FICHIER.TXT", "fichier.txt"},
      {"c:/ul/sub/Doc.Tar.GZ", "doc.tar.gz"},         // directory part: both dots kept
      {"C:\\UL\\UNTRESLONGNOM.A.B", "untreslongno"},  // cut to 12
      {"A:NOM.ZIP", "nom.zip"},
      {"..abc.d.e", "!.abcde"},  // bare: first dot '!', second kept, later ones dropped
      {"LIRE.MOI.TXT", "lire.moitxt"},
      {"", ""},
      {"C:\\UL\\", ""},
  };
  for (const Case& c : cases) {
    char path[kNameBufferSize];
    std::strcpy(path, c.path);
    char name[kShortNameSize];
    transfer_name(name, path);
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_EQ(std::strchr(path, '/'), nullptr) << "slashes turned into backslashes";
  }
}

TEST(FixDots, LeadingDotAndLaterDots) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a.b.c", "a.bc"}, {".profile", "!profile"},
               {"..", "!."},      {"abc", "abc"},
               {"...", "!."},     {"a..", "a."}};
  for (const Case& c : cases) {
    char name[16];
    std::strcpy(name, c.in);
    fix_dots(name);
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

TEST(IsArchiveName, SubstringAnywhereCaseAsGiven) {
  EXPECT_TRUE(is_archive_name("prog.zip"));
  EXPECT_TRUE(is_archive_name("a.lzh.txt"));
  EXPECT_TRUE(is_archive_name("x.arc"));
  EXPECT_TRUE(is_archive_name("x.pak"));
  EXPECT_TRUE(is_archive_name("x.zoo"));
  EXPECT_FALSE(is_archive_name("prog.ZIP"));
  EXPECT_FALSE(is_archive_name("zip.txt"));
}

TEST(SendSuffixes, StarAndDollarStripped) {
  struct Case {
    const char* typed;
    const char* name;
    SendMode mode;
  } cases[] = {
      {"  C:\\UL\\A.TXT  ", "C:\\UL\\A.TXT", kSendPlain},
      {"C:\\UL\\A.TXT *", "C:\\UL\\A.TXT", kSendSlow},
      {"C:\\UL\\A.TXT$", "C:\\UL\\A.TXT", kSendDollar},
      {"A.TXT $ *", "A.TXT", kSendDollar},  // "$" wins when both are given
      {"A.TXT * $", "A.TXT *", kSendDollar},
      {"*", "", kSendSlow},
  };
  for (const Case& c : cases) {
    char name[kNameBufferSize];
    std::strcpy(name, c.typed);
    EXPECT_EQ(take_send_suffixes(name), c.mode) << c.typed;
    EXPECT_STREQ(name, c.name) << c.typed;
  }
}

class TransferFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoka-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const char* name, size_t size) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  }
  std::string dir_;
};

TEST_F(TransferFilesTest, SizesAndDates) {
  const std::string path = write("a.bin", 3001);
  EXPECT_EQ(existing_file_size(path.c_str()), 3001);
  EXPECT_EQ(existing_file_size((dir_ + "/missing").c_str()), 0);

  const int handle = pc::dos_open(path.c_str(), pc::kDosReadWrite);
  ASSERT_NE(handle, pc::kDosNoHandle);
  EXPECT_EQ(open_file_size(handle), 3001);
  std::tm local{};
  local.tm_year = 1994 - 1900;
  local.tm_mon = 6;
  local.tm_mday = 14;
  local.tm_hour = 13;
  local.tm_min = 37;
  local.tm_sec = 59;  // the two-second field stays 0
  ASSERT_TRUE(set_file_time(handle, local));
  pc::DosFileTime stamp;
  ASSERT_TRUE(pc::dos_get_file_time(handle, stamp));
  EXPECT_EQ(stamp.date, (14 << 9) | (7 << 5) | 14);
  EXPECT_EQ(stamp.time, (13 << 11) | (37 << 5));
  local.tm_year = 1970 - 1900;
  EXPECT_FALSE(set_file_time(handle, local)) << "before 1980 a date word cannot hold it";
  pc::dos_close(handle);
}

class ProgressTest : public ScreenTest {};

TEST_F(ProgressTest, SpeedShownOnlyWithBytesAndTime) {
  constexpr uint64_t kSecond = 1'000'000;
  EXPECT_EQ(show_speed(100 * kSecond, 100 * kSecond + kSecond / 2, 5000), 0) << "under a second";
  EXPECT_EQ(show_speed(100 * kSecond, 150 * kSecond, 0), 0);
  EXPECT_EQ(row_text(15, 30, 7), "       ");
  EXPECT_EQ(show_speed(100 * kSecond, 102 * kSecond, 12345678), 6172839);
  EXPECT_EQ(row_text(15, 30, 7), "6172839");
  EXPECT_EQ(read_attr_at(30, 15), kAttrValue);
  EXPECT_EQ(show_speed(100 * kSecond, 104 * kSecond, 1000), 250);
  EXPECT_EQ(row_text(15, 30, 7), "250    ") << "a shorter speed leaves no digit behind";
  // 3.98 s at 5760 characters a second, from just after one second mark
  // to just before the fourth: whole seconds would give 3 s and 7641.
  EXPECT_EQ(show_speed(kSecond / 100, 4 * kSecond - kSecond / 100, 22924), 5759);
}

TEST_F(ProgressTest, RemainingCountAndTimeLeft) {
  show_remaining(100, 1000000, 0);
  EXPECT_EQ(row_text(14, 30, 7), "1000000");
  EXPECT_EQ(row_text(16, 30, 15), "166 mn 40 sec. ");
  show_remaining(100, 0, 66);
  EXPECT_EQ(row_text(14, 30, 7), "999934 ");
  EXPECT_EQ(row_text(16, 30, 15), "166 mn 39 sec. ");

  ScreenTest::SetUp();
  show_remaining(0, 500, 0);  // no speed yet: the count starts, nothing shown
  EXPECT_EQ(row_text(14, 30, 7), "       ");
  show_remaining(10, 0, 600);  // gone negative: nothing shown
  EXPECT_EQ(row_text(14, 30, 7), "       ");
  show_remaining(10, 59, -1);  // a count of 0 or less restarts it
  EXPECT_EQ(row_text(14, 30, 2), "59");
  EXPECT_EQ(row_text(16, 30, 14), "0 mn 5 sec.   ");
}

// Counts of any size the protocols carry stay inside their fields: too
// long for the columns before the unit label, they are told in K, M or G;
// a time left too long for the frame in hours. The labels and the frame
// are never written over, and a shorter value leaves no digit behind.
TEST_F(ProgressTest, LongCountsKeepTheWindowWhole) {
  zok_window.open(TransferDirection::receive);
  struct Case {
    int32_t remaining, speed;
    const char* count;  // row 14 from its label
    const char* time_left;
  } cases[] = {
      {86364164, 1000, "Reste  :84340K Octets", "1439 mn 24 sec."},
      {8636416, 1000, "Reste  :8636416Octets", "143 mn 56 sec. "},
      {10000000, 1, "Reste  :9765K  Octets", "2777 h 46 mn   "},
      {2000000000, 1, "Reste  :1907M  Octets", "555555 h 33 mn "},
      {INT32_MAX, 1000000, "Reste  :2047M  Octets", "35 mn 47 sec.  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    show_remaining(c.speed, c.remaining, 0);
    EXPECT_EQ(row_text(14, 22, 21), c.count);
    EXPECT_EQ(row_text(16, 30, 15), c.time_left);
    EXPECT_EQ(row_text(14, 45, 1), row_text(16, 45, 1)) << "the frame";
  }
  // The batch window's fields have nine columns.
  batch_window.open(TransferDirection::receive);
  batch_show_file("big.bin", 2000000000);
  EXPECT_EQ(row_text(11, 27, 24), "Taille : 1953125K Octets");
}

class WindowTest : public ScreenTest {};

TEST_F(WindowTest, FourLayouts) {
  std::strcpy(transfer_file_name, "C:\\UL\\RAPPORT.DOC");
  struct Case {
    const TransferStatusWindow& window;
    TransferDirection direction;
    int title_col, title_row;
    const char* title;
    int label_col, label_row;
    const char* label;
    int caption_col, caption_row;
    int message_col, message_row;
  } cases[] = {
      {zok_window, TransferDirection::send, 25, 10, "   ENVOI  ZOK   ", 22, 17, "Verif. :", 25, 19,
       22, 21},
      {zok_window, TransferDirection::receive, 25, 10, " RECEPTION  ZOK ", 22, 16, "Encore :", 25,
       19, 22, 21},
      {xmodem_window, TransferDirection::send, 23, 10, " EMISSION    XMODEM ", 22, 16,
       "X-Modem:Checksum", 25, 19, 22, 21},
      {xmodem_window, TransferDirection::receive, 23, 10, " RECEPTION   XMODEM ", 22, 16,
       "X-Modem:CRC", 25, 19, 22, 21},
      {jmodem_window, TransferDirection::receive, 23, 10, " RECEPTION   JMODEM ", 22, 17,
       "Long de:       Octets", 25, 20, 22, 22},
      {batch_window, TransferDirection::send, 27, 13, "Vitesse:          Cps", 27, 14,
       "Erreurs:", 30, 17, 24, 19},
  };
  for (const Case& c : cases) {
    ScreenTest::SetUp();
    c.window.open(c.direction);
    const std::string where = c.title;
    EXPECT_EQ(row_text(c.title_row, c.title_col, std::strlen(c.title)), c.title);
    EXPECT_EQ(row_text(c.label_row, c.label_col, std::strlen(c.label)), c.label) << where;
    EXPECT_EQ(row_text(c.caption_row, c.caption_col, 15), "Dernier Message") << where;
    EXPECT_EQ(read_attr_at(c.caption_col, c.caption_row), kAttrTitle) << where;
    c.window.message("un message assez long.");
    c.window.message("court");
    EXPECT_EQ(row_text(c.message_row, c.message_col, 8), "court   ") << where;
    if (&c.window == &xmodem_window || &c.window == &jmodem_window) {
      EXPECT_EQ(row_text(12, 30, 11), "rapport.doc") << where;
    }
  }
  ScreenTest::SetUp();
  xmodem_window.open(TransferDirection::receive);
  EXPECT_EQ(read_char_at(24, 14), 0x87) << "ç in code page 437";
  EXPECT_EQ(read_attr_at(20, 10), kAttrFrame);
  EXPECT_EQ(read_attr_at(22, 12), kAttrLabel);
}

}  // namespace
