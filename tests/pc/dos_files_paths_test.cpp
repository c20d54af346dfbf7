// DOS paths reach the right host files: drives, separators, case, CP437.
#include <string>

#include "dos_files_fixture.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"

using pc::dos_host_path;

TEST_F(DosFilesTest, DosPathsFindHostFilesWhateverTheirCaseAndSeparators) {
  make_file("Dl/Report.txt");
  make_file("dl2/sub/x.bin");
  struct Case {
    const char* dos;
    const char* expected_relative;
  } cases[] = {
      {"C:\\DL\\REPORT.TXT", "Dl/Report.txt"},
      {"c:/dl/report.txt", "Dl/Report.txt"},
      {"C:\\dl\\\\Report.TXT", "Dl/Report.txt"},
      {"C:DL2\\SUB\\X.BIN", "dl2/sub/x.bin"},
      {"C:\\DL2\\.\\SUB\\..\\SUB\\X.BIN", "dl2/sub/x.bin"},
      // A name that does not exist yet keeps its spelling, in its folder.
      {"C:\\DL\\NEW.TXT", "Dl/NEW.TXT"},
  };
  for (const auto& c : cases) {
    std::string path;
    ASSERT_TRUE(dos_host_path(c.dos, path)) << c.dos;
    EXPECT_EQ(path, host(c.expected_relative)) << c.dos;
  }
}

TEST_F(DosFilesTest, AnExactNameWinsOverOneThatDiffersByCase) {
  make_file("data/readme", "lower");
  make_file("data/README", "upper");
  std::string path;
  ASSERT_TRUE(dos_host_path("C:\\DATA\\README", path));
  EXPECT_EQ(path, host("data/README"));
  ASSERT_TRUE(dos_host_path("C:\\DATA\\ReadMe", path));
  EXPECT_EQ(path, host("data/README"));  // the smallest of the variants, every time
}

TEST_F(DosFilesTest, ParentFoldersNeverClimbAboveTheDriveRoot) {
  make_file("inside.txt");
  std::string path;
  ASSERT_TRUE(dos_host_path("C:\\..\\..\\INSIDE.TXT", path));
  EXPECT_EQ(path, host("inside.txt"));
}

TEST_F(DosFilesTest, CodePage437NamesMeetUtf8HostNames) {
  make_file("café.txt", "x");
  std::string path;
  ASSERT_TRUE(dos_host_path("C:\\CAFÉ.TXT"_cp437, path));
  EXPECT_EQ(path, host("café.txt"));
  ASSERT_TRUE(dos_host_path("C:\\NOUVEAU_é"_cp437, path));
  EXPECT_EQ(path, host("NOUVEAU_é"));
  // A host path given as it is, in UTF-8, still finds its file.
  make_file("hélène/zoka", "x");
  ASSERT_TRUE(dos_host_path((root_ + "/hélène/zoka").c_str(), path));
  EXPECT_EQ(path, host("hélène/zoka"));
}

TEST_F(DosFilesTest, MissingFoldersAndUnmappedDrivesAreErrors) {
  std::string path;
  EXPECT_FALSE(dos_host_path("C:\\NOPE\\FILE.TXT", path));
  EXPECT_EQ(pc::dos_last_error(), pc::kDosErrPathNotFound);
  EXPECT_FALSE(dos_host_path("D:\\FILE.TXT", path));
  EXPECT_EQ(pc::dos_last_error(), pc::kDosErrInvalidDrive);
  make_folder("other");
  setenv("ZOKA_DRIVE_D", host("other").c_str(), 1);
  ASSERT_TRUE(dos_host_path("d:\\File.txt", path));
  EXPECT_EQ(path, host("other/File.txt"));
}

TEST_F(DosFilesTest, PathsWithoutDriveAreHostPaths) {
  make_file("abs/Name.txt");
  std::string path;
  ASSERT_TRUE(dos_host_path((root_ + "/ABS/NAME.TXT").c_str(), path));
  EXPECT_EQ(path, host("abs/Name.txt"));
  EXPECT_TRUE(pc::dos_file_exists((root_ + "\\abs\\name.TXT").c_str()));
  EXPECT_FALSE(pc::dos_file_exists((root_ + "/abs/other.txt").c_str()));
}
