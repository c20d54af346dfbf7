// Files that peers send: the local names they get, the numbered name of a
// taken one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transfer/batch/batch_file.h"
#include "transfer/download_file.h"
#include "transfer/services.h"
#include "transfer/transfer_fixture.h"

namespace {

// The name of a ZFILE subpacket or YMODEM block 0 as it lands: the last
// part only, a leading dot kept visible as '!', cut by 8.3 when longer
// than 12 characters so the extension stays.
TEST(ReceivedName, LastPartLeadingDotAndEightDotThreeCut) {
  const std::string a300(300, 'A');
  struct Case {
    std::string sent;
    bool has_tail;
    const char* name;
  } cases[] = {
      {"report.txt", true, "report.txt"},
      {".bashrc", true, "!bashrc"},
      {"./x.bin", true, "x.bin"},
      {"../../etc/passwd", true, "passwd"},
      {"C:\\X\\Y.Z", true, "Y.Z"},
      {a300 + ".txt", true, "AAAAAAAA.txt"},
      {a300, true, "AAAAAAAA"},
      {"verylongname.jpeg", true, "verylong.jpe"},
      {"abcdefghij.c", true, "abcdefghij.c"},  // 12: kept as it is
      {"a.b.c", true, "a.bc"},
      {"x.", false, "x"},
      {".", false, ""},
      {"..", true, ""},
      {"dir/", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string info = c.sent + '\0';
    if (c.has_tail) info += "5 0 644";
    info += '\0';
    char name[13];
    received_file_name(reinterpret_cast<const uint8_t*>(info.data()), info.size(), name);
    EXPECT_STREQ(name, c.name) << c.sent.substr(0, 40);
  }
}

using NumberedName = TransferTest;

// The number goes into the extension, padded to three characters; the
// first free one is taken, counting over the last one, two or three.
TEST_F(NumberedName, FirstFreeNumberInTheExtension) {
  struct Case {
    const char* name;
    std::vector<std::string> taken;
    const char* numbered;
  } cases[] = {
      {"x", {"x"}, "x.000"},
      {"x", {"x", "x.000"}, "x.001"},
      {"x.t", {"x.t"}, "x.t00"},
      {"x.tx", {"x.tx"}, "x.tx0"},
      {"x.txt", {"x.txt"}, "x.tx1"},
      {"x.txt",
       {"x.txt", "x.tx1", "x.tx2", "x.tx3", "x.tx4", "x.tx5", "x.tx6", "x.tx7", "x.tx8", "x.tx9"},
       "x.t10"},
      {"photo.jpeg", {"photo.jpeg"}, "photo.jpe1"},
  };
  const std::string folder = dir + "/";
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      std::filesystem::remove(entry.path());
    for (const std::string& taken : c.taken) write_file(taken, "");
    char name[kNameBufferSize];
    std::strcpy(name, c.name);
    EXPECT_TRUE(first_free_numbered_name(folder.c_str(), name, sizeof name)) << c.name;
    EXPECT_STREQ(name, c.numbered) << c.name;
  }
  // A name with no room for the number is refused, not cut.
  char tight[6] = "abcde";
  EXPECT_FALSE(first_free_numbered_name(folder.c_str(), tight, sizeof tight));
}

}  // namespace
