// Rewriting part of a file goes through a full copy renamed over it: the
// result is whole, keeps its mode bits and modification time, and a file
// or folder that may not be written is left exactly as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dos_files_fixture.h"
#include "pc/dos_files.h"
#include "support/unprivileged.h"

using namespace pc;

namespace {

void set_old_mtime(const std::string& path) {
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 123456789}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int entries_in(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.exists() ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(DosFilesTest, RewriteReplacesTheRangeAndKeepsModeAndTime) {
  make_file("bin/prog", "ABCDEFGHIJ");
  chmod(host("bin/prog").c_str(), 0751);
  set_old_mtime(host("bin/prog"));
  struct stat before;
  ASSERT_EQ(stat(host("bin/prog").c_str(), &before), 0);

  ASSERT_TRUE(dos_rewrite_file_range("C:\\BIN\\PROG", 3, "xyz", 3));
  EXPECT_EQ(content_of("bin/prog"), "ABCxyzGHIJ");
  struct stat st;
  ASSERT_EQ(stat(host("bin/prog").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_NE(st.st_ino, before.st_ino);    // a new file took the old one's place
  EXPECT_EQ(entries_in(host("bin")), 1);  // no copy left behind

  ASSERT_TRUE(dos_rewrite_file_range("C:\\BIN\\PROG", 7, "end", 3));
  EXPECT_EQ(content_of("bin/prog"), "ABCxyzGend");
  EXPECT_FALSE(dos_rewrite_file_range("C:\\BIN\\PROG", 8, "end", 3));  // past the end
  EXPECT_EQ(content_of("bin/prog"), "ABCxyzGend");
}

TEST_F(DosFilesTest, RewriteOfALargeFileCopiesEveryByte) {
  std::string big(300 * 1024 + 7, 0);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  make_file("big", big);
  ASSERT_TRUE(dos_rewrite_file_range("C:\\BIG", 200000, "!!!!", 4));
  big.replace(200000, 4, "!!!!");
  EXPECT_EQ(content_of("big"), big);
}

TEST_F(DosFilesTest, ARewriteThatMayNotWriteLeavesEverythingAsItWas) {
  make_file("ro-folder/prog", "original");
  make_file("rw-folder/prog", "original");
  chmod(host("ro-folder").c_str(), 0555);
  chmod(host("rw-folder").c_str(), 0777);
  chmod(host("rw-folder/prog").c_str(), 0444);
  const std::string ro_folder_prog = "C:\\RO-FOLDER\\PROG";
  const std::string ro_file_prog = "C:\\RW-FOLDER\\PROG";
  const int status = zoka_test::run_without_privileges([&] {
    if (dos_rewrite_file_range(ro_folder_prog.c_str(), 0, "X", 1)) return 1;
    if (dos_last_error() != kDosErrAccessDenied) return 2;
    if (dos_rewrite_file_range(ro_file_prog.c_str(), 0, "X", 1)) return 3;
    if (dos_last_error() != kDosErrAccessDenied) return 4;
    return 0;
  });
  chmod(host("ro-folder").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(content_of("ro-folder/prog"), "original");
  EXPECT_EQ(content_of("rw-folder/prog"), "original");
  EXPECT_EQ(entries_in(host("ro-folder")), 1);
  EXPECT_EQ(entries_in(host("rw-folder")), 1);
}

// A writer killed midway leaves its copy unlocked; one still writing holds
// its lock. The next rewrite (and the start, through the same call) removes
// only the abandoned copies of this file.
TEST_F(DosFilesTest, RewriteRemovesCopiesWhoseWriterIsGone) {
  make_file("bin/prog", "ABCDEFGHIJ");
  const char* const abandoned[] = {"bin/.prog.a1B2c3", "bin/.prog.ZZZZZZ"};
  for (const char* name : abandoned) make_file(name, "half a copy");
  const char* const kept[] = {"bin/.prog.abc", "bin/.other.a1B2c3", "bin/.prog.a1B2c3d",
                              "bin/prog.a1B2c3"};
  for (const char* name : kept) make_file(name, "not ours");
  make_file("bin/.prog.busy01", "being written");
  const int writer = open(host("bin/.prog.busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  ASSERT_TRUE(dos_rewrite_file_range("C:\\BIN\\PROG", 0, "x", 1));
  for (const char* name : abandoned) EXPECT_FALSE(std::filesystem::exists(host(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(host(name))) << name;
  EXPECT_TRUE(std::filesystem::exists(host("bin/.prog.busy01")));

  close(writer);
  dos_remove_rewrite_leftovers("C:\\BIN\\PROG");
  EXPECT_FALSE(std::filesystem::exists(host("bin/.prog.busy01")));
  EXPECT_EQ(content_of("bin/prog"), "xBCDEFGHIJ");
}
