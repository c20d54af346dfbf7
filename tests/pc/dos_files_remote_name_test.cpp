// A file name sent by a remote peer never leaves the download folder.
#include <string>

#include "dos_files_fixture.h"
#include "pc/dos_files.h"

TEST(RemoteName, OnlyTheLastNameIsKeptAndMadeHarmless) {
  struct Case {
    const char* folder;
    const char* remote;
    const char* expected;
  } cases[] = {
      {"C:\\DL\\", "report.txt", "C:\\DL\\report.txt"},
      {"C:\\DL\\", "../../etc/passwd", "C:\\DL\\passwd"},
      {"C:\\DL\\", "..\\..\\AUTOEXEC.BAT", "C:\\DL\\AUTOEXEC.BAT"},
      {"C:\\DL\\", "C:COMMAND.COM", "C:\\DL\\COMMAND.COM"},
      {"C:\\DL\\", "/home/user/.profile", "C:\\DL\\_profile"},
      {"C:\\DL\\", "...x", "C:\\DL\\___x"},
      {"C:\\DL\\", "..", "C:\\DL\\SANSNOM"},
      {"C:\\DL\\", "dir/", "C:\\DL\\SANSNOM"},
      {"C:\\DL\\", "", "C:\\DL\\SANSNOM"},
      {"C:\\DL\\", "a\x1b[2Jb", "C:\\DL\\a_[2Jb"},
      {"C:\\DL\\", "*.*", "C:\\DL\\_._"},
      {"C:\\DL", "x.zip", "C:\\DL\\x.zip"},
      {"C:", "x.zip", "C:x.zip"},
  };
  for (const auto& c : cases) {
    char out[80];
    ASSERT_TRUE(pc::dos_confine_remote_name(c.folder, c.remote, out, sizeof out)) << c.remote;
    EXPECT_STREQ(out, c.expected) << c.remote;
  }
  char small[10];
  EXPECT_FALSE(pc::dos_confine_remote_name("C:\\DL\\", "long-name.txt", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST_F(DosFilesTest, AConfinedNameResolvesInsideTheDownloadFolder) {
  make_folder("dl");
  make_file("secret.txt", "keep");
  char out[80];
  ASSERT_TRUE(pc::dos_confine_remote_name("C:\\DL\\", "..\\SECRET.TXT", out, sizeof out));
  std::string path;
  ASSERT_TRUE(pc::dos_host_path(out, path));
  EXPECT_EQ(path, host("dl/SECRET.TXT"));
}
