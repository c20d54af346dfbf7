// Directory search with DOS wildcards.
#include <string>
#include <vector>

#include "dos_files_fixture.h"
#include "pc/dos_files.h"

using namespace pc;

TEST(DosNameMatch, WildcardsFollowDosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.txt", true},
      {"*", "README", true},
      {"*", "a.txt", false},  // no extension only
      {"*.TXT", "notes.txt", true},
      {"*.TXT", "notes.txt.bak", false},
      {"*.GZ", "archive.tar.gz", true},
      {"A?C.*", "abc.doc", true},
      {"A?C", "ac", false},
      {"AB??.*", "ab.x", true},   // '?' takes nothing at the end
      {"AB*X.*", "abz.q", true},  // what follows '*' in a part is not looked at
      {"FILE.", "file", true},
      {"FILE.", "file.c", false},
      {"?.?", "a.b", true},
      {"?.?", "ab.b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosFilesTest, FindListsMatchingNormalFilesInNameOrder) {
  make_file("up/b.txt", "bb");
  make_file("up/A.TXT", "a");
  make_file("up/c.doc");
  make_file("up/.hidden.txt");
  make_folder("up/dir.txt");

  DosFindData data;
  std::vector<std::string> names;
  for (bool more = dos_find_first("C:\\UP\\*.TXT", data); more; more = dos_find_next(data))
    names.push_back(data.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(dos_last_error(), kDosErrNoMoreFiles);

  ASSERT_TRUE(dos_find_first("c:/up/B.TXT", data));  // a plain name, any case
  EXPECT_EQ(data.name, "b.txt");
  EXPECT_EQ(data.size, 2u);
  EXPECT_FALSE(dos_find_next(data));

  EXPECT_FALSE(dos_find_first("C:\\UP\\*.EXE", data));
  EXPECT_EQ(dos_last_error(), kDosErrFileNotFound);
  EXPECT_FALSE(dos_find_first("C:\\NONE\\*.*", data));
  EXPECT_EQ(dos_last_error(), kDosErrPathNotFound);
}
