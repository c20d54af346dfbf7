// Open modes keep their DOS meaning; handles are checked and bounded.
#include <cstring>
#include <string>
#include <vector>

#include "dos_files_fixture.h"
#include "pc/dos_files.h"

using namespace pc;

namespace {

void write_text(int handle, const char* text) {
  ASSERT_EQ(dos_write(handle, text, std::strlen(text)), static_cast<int32_t>(std::strlen(text)));
}

}  // namespace

TEST_F(DosFilesTest, CreateTruncateAppendAndReadWriteModes) {
  make_file("f.txt", "0123456789");

  int h = dos_open("C:\\F.TXT", kDosReadWrite);
  ASSERT_NE(h, kDosNoHandle);
  ASSERT_EQ(dos_seek(h, 2, 0), 2);
  write_text(h, "ab");
  EXPECT_EQ(dos_file_size(h), 10);
  ASSERT_TRUE(dos_close(h));
  EXPECT_EQ(content_of("f.txt"), "01ab456789");

  // Append: every write lands at the end, wherever the position was.
  h = dos_open("C:\\F.TXT", kDosReadWrite | kDosAppend);
  ASSERT_NE(h, kDosNoHandle);
  ASSERT_EQ(dos_seek(h, 0, 0), 0);
  write_text(h, "Z");
  char first = 0;
  ASSERT_EQ(dos_seek(h, 0, 0), 0);
  EXPECT_EQ(dos_read(h, &first, 1), 1);
  EXPECT_EQ(first, '0');
  dos_close(h);
  EXPECT_EQ(content_of("f.txt"), "01ab456789Z");

  h = dos_open("C:\\F.TXT", kDosWrite | kDosCreate | kDosTruncate);
  ASSERT_NE(h, kDosNoHandle);
  EXPECT_EQ(dos_file_size(h), 0);
  dos_close(h);

  // Append with create makes a missing file, as a log does.
  h = dos_open("C:\\LOG.TXT", kDosWrite | kDosAppend | kDosCreate);
  ASSERT_NE(h, kDosNoHandle);
  write_text(h, "line");
  dos_close(h);
  EXPECT_EQ(content_of("LOG.TXT"), "line");
}

TEST_F(DosFilesTest, OpenFailuresGiveTheirDosErrors) {
  make_file("here.txt", "x");
  make_folder("folder");
  struct Case {
    const char* path;
    unsigned mode;
    int error;
  } cases[] = {
      {"C:\\MISSING.TXT", kDosRead, kDosErrFileNotFound},
      {"C:\\NOFOLDER\\X.TXT", kDosWrite | kDosCreate, kDosErrPathNotFound},
      {"C:\\HERE.TXT", kDosWrite | kDosCreate | kDosExclusive, kDosErrFileExists},
      {"C:\\FOLDER", kDosRead, kDosErrAccessDenied},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_open(c.path, c.mode), kDosNoHandle) << c.path;
    EXPECT_EQ(dos_last_error(), c.error) << c.path;
  }
}

TEST_F(DosFilesTest, HandlesAreCheckedAndTheirNumberIsBounded) {
  EXPECT_EQ(dos_read(1, nullptr, 0), -1);
  EXPECT_EQ(dos_last_error(), kDosErrInvalidHandle);
  EXPECT_FALSE(dos_close(77));

  make_file("a.txt", "a");
  std::vector<int> handles;
  for (;;) {
    const int h = dos_open("C:\\A.TXT", kDosRead);
    if (h == kDosNoHandle) break;
    handles.push_back(h);
    ASSERT_LT(handles.size(), 1000u);
  }
  EXPECT_EQ(dos_last_error(), kDosErrTooManyOpenFiles);
  EXPECT_GE(handles.front(), 5);
  ASSERT_TRUE(dos_close(handles.back()));
  EXPECT_FALSE(dos_close(handles.back()));  // closed twice
  handles.pop_back();
  const int again = dos_open("C:\\A.TXT", kDosRead);
  EXPECT_NE(again, kDosNoHandle);
  handles.push_back(again);
  for (int h : handles) dos_close(h);
}

TEST_F(DosFilesTest, RenameDeleteAndFreeSpace) {
  make_file("dl/old.txt", "data");
  EXPECT_TRUE(dos_rename("C:\\DL\\OLD.TXT", "C:\\DL\\NEW.000"));
  EXPECT_EQ(content_of("dl/NEW.000"), "data");
  make_file("dl/other.txt", "other");
  EXPECT_FALSE(dos_rename("C:\\DL\\OTHER.TXT", "c:\\dl\\new.000"));  // never replaces
  EXPECT_EQ(dos_last_error(), kDosErrAccessDenied);
  EXPECT_EQ(content_of("dl/NEW.000"), "data");

  EXPECT_TRUE(dos_delete("C:\\DL\\new.000"));
  EXPECT_FALSE(dos_file_exists("C:\\DL\\NEW.000"));
  EXPECT_FALSE(dos_delete("C:\\DL"));  // a folder is not a file
  EXPECT_FALSE(dos_delete("C:\\DL\\NEW.000"));
  EXPECT_EQ(dos_last_error(), kDosErrFileNotFound);

  EXPECT_GT(dos_free_bytes("C:"), 0u);
  // A file still to be written is measured on its folder's disk; other
  // programs write meanwhile, so the two readings only come close.
  const double for_file = static_cast<double>(dos_free_bytes("C:\\DL\\NOT-YET.TXT"));
  const double for_folder = static_cast<double>(dos_free_bytes("C:\\DL\\"));
  EXPECT_GT(for_file, 0.0);
  EXPECT_NEAR(for_file, for_folder, 256.0 * 1024 * 1024);
}
