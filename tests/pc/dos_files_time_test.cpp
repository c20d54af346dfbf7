// File date and time words.
#include <sys/stat.h>

#include "dos_files_fixture.h"
#include "pc/dos_files.h"

using namespace pc;

namespace {

// Date word: years since 1980 from bit 9, month from bit 5, day below; time word: hour from bit
// 11, minute from bit 5, seconds halved. 1994-07-14 gives 14<<9 | 7<<5 | 14 = 0x1CEE. The year
// must be 1980 or later.
DosFileTime words(int year, int month, int day, int hour, int minute, int second) {
  return DosFileTime{static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day),
                     static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2))};
}

}  // namespace

TEST_F(DosFilesTest, FileTimeWordsSetAndReadBack) {
  make_file("f.bin", "x");
  const int h = dos_open("C:\\F.BIN", kDosReadWrite);
  ASSERT_NE(h, kDosNoHandle);
  const DosFileTime stamp = words(1994, 7, 14, 23, 59, 58);
  ASSERT_TRUE(dos_set_file_time(h, stamp));
  DosFileTime back;
  ASSERT_TRUE(dos_get_file_time(h, back));
  EXPECT_EQ(back.date, stamp.date);
  EXPECT_EQ(back.time, stamp.time);
  dos_close(h);
  struct stat st;
  ASSERT_EQ(stat(host("f.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, dos_file_time_to_unix(stamp));
}

TEST_F(DosFilesTest, TimeWordsKeepTwoSecondStepsAndTheDosRange) {
  // 44 is even, so the words hold it exactly; 45 / 2 is also 22, which brings t + 1 back to t.
  const std::time_t t = dos_file_time_to_unix(words(2024, 2, 29, 12, 30, 44));
  EXPECT_EQ(dos_file_time_to_unix(dos_file_time_from_unix(t + 1)), t);  // odd second dropped
  // An instant before 1980 has no date word, so the first representable day is expected.
  const DosFileTime early = dos_file_time_from_unix(0);                 // 1970
  EXPECT_EQ(early.date, words(1980, 1, 1, 0, 0, 0).date);
  EXPECT_EQ(early.time, 0);
}
