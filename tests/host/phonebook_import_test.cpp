// Importing a dialing list in SyncTERM's format into the phonebook: a few
// hundred generated entries among malformed sections and over-long lines,
// nothing the user has written changed or doubled, a second import adding
// nothing.
#include "host/modem/phonebook_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "host/line/call_target.h"
#include "host/modem/phonebook.h"
#include "host/modem/phonebook_entries.h"

namespace host {
namespace {

// Every third entry SSH, and among the others a few RLogin and Raw ones.
const char* connection_type(int n) {
  if (n % 3 == 0) return "SSH";
  if (n % 10 == 7) return "RLogin";
  return n % 10 == 8 ? "Raw" : "Telnet";
}

// 300 usable entries, then the broken ones; `usable` and `broken` count them.
std::string generated_list(int* usable, int* broken) {
  std::ostringstream list;
  list << "; a guide's list\nstray=line before any section\n";
  for (int n = 0; n < 300; ++n) {
    list << "[BBS numéro " << n << "]\n"
         << "Address=bbs" << n << ".example.org\n"
         << "Port=" << 2000 + n << "\n"
         << "ConnectionType=" << connection_type(n) << "\n"
         << "Username=" << (n % 3 == 0 || n % 10 == 7 ? "sysop" : "") << "\n"
         << "Comment=ouvert la nuit\n\n";
  }
  *usable = 300;
  list << "[Sans adresse]\nPort=23\n"
       << "[Par modem]\nAddress=5551234\nConnectionType=Modem\n"
       << "[Brut sans port]\nAddress=raw.example.org\nConnectionType=Raw\n"
       << "[Mauvais port]\nAddress=x.example.org\nPort=99999\n"
       << "[Trop long]\nAddress=" << std::string(5000, 'a') << ".example.org\n"
       << "[Nom | qui # coupe]\nAddress=bad host.example.org\n"
       << "[Pas fermé\nAddress=open.example.org\n"
       << "[Utilisateur]\nAddress=u.example.org\nConnectionType=SSH\nUsername=a b\n";
  *broken = 8;
  // The same entry again under another name, and a name already taken.
  list << "[Encore]\nAddress=bbs1.example.org\nPort=2001\n"
       << "[BBS numéro 2]\nAddress=other.example.org\n";
  return list.str();
}

TEST(PhonebookImport, GeneratedListIsAddedOnceAndTheUsersLinesStay) {
  const std::string users =
      "# mine\n3614 127.0.0.1:3614 | Mon serveur\n1000 bbs5.example.org:2005\n";
  int usable = 0, broken = 0;
  const DialingList list = parse_dialing_list(generated_list(&usable, &broken));
  EXPECT_EQ(list.entries.size(), static_cast<size_t>(usable + 2));
  EXPECT_EQ(list.unusable, static_cast<size_t>(broken));

  const ImportResult first = merge_into_phonebook(users, list);
  // bbs5 is the user's already; "Encore" and the second "BBS numéro 2" too.
  EXPECT_EQ(first.added, static_cast<size_t>(usable - 1));
  EXPECT_EQ(first.skipped, 3u);
  ASSERT_EQ(first.book.substr(0, users.size()), users);

  std::set<std::string> numbers, targets;
  for (const PhonebookEntry& entry : phonebook_entries(first.book)) {
    EXPECT_TRUE(numbers.insert(phone_digits(entry.number)).second) << entry.number;
    EXPECT_TRUE(targets.insert(entry.target).second) << entry.target;
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(usable - 1 + 2));
  EXPECT_TRUE(targets.count("ssh:sysop@bbs3.example.org:2003"));
  EXPECT_TRUE(targets.count("bbs4.example.org:2004"));
  EXPECT_TRUE(targets.count("rlogin:sysop@bbs7.example.org:2007"));
  EXPECT_TRUE(targets.count("tcp:bbs8.example.org:2008"));
  // Whatever the list's kind, what was imported is a target the modem dials.
  for (const std::string& target : targets)
    if (target.find(':') < target.find('.')) EXPECT_TRUE(names_call_line(target)) << target;
  const auto by_name = phonebook_find(first.book, "bbs numéro 299");
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->target, "bbs299.example.org:2299");

  const ImportResult again = merge_into_phonebook(first.book, list);
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(again.book, first.book);
}

// Lists as editors on other systems save them: a byte-order mark before
// the first section, CR LF line ends, keys indented by tabs; and an IPv6
// Address, which the list gives without brackets.
TEST(PhonebookImport, ListsSavedElsewhereKeepEveryEntry) {
  struct Case {
    std::string list, target;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF[Vertrauen]\r\n\tConnectionType=Telnet\r\n\tAddress=vert.synchro.net\r\n"
       "\tPort=23\r\n\tComment=\r\n",
       "vert.synchro.net:23"},
      {"[Six]\n\tAddress=2001:db8::1\n\tPort=2323\n", "[2001:db8::1]:2323"},
      {"[Six ssh]\nConnectionType=SSH\nAddress=::1\nUsername=jo\n", "ssh:jo@[::1]:22"},
      {"[Six déjà]\nAddress=[::1]\nPort=23\n", "[::1]:23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const DialingList list = parse_dialing_list(c.list);
    EXPECT_EQ(list.unusable, 0u);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].target, c.target);
  }
}

TEST(PhonebookImport, TheFileIsWrittenWholeAndTheCountsSaid) {
  char folder[] = "/tmp/zoka-import-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string book_path = std::string(folder) + "/conf/zoka/phonebook";
  const std::string list_path = std::string(folder) + "/list.ini";
  setenv("ZOKA_PHONEBOOK", book_path.c_str(), 1);
  {
    std::ofstream list(list_path);
    list << "[Un]\nAddress=one.example.org\n[Deux]\nAddress=two.example.org\nPort=2323\n"
         << "[Trois]\nConnectionType=Raw\nAddress=three.example.org\nPort=5000\n"
         << "[Quatre]\nConnectionType=Shell\nAddress=four.example.org\n";
  }
  std::string message;
  ASSERT_TRUE(import_phonebook_file(list_path, message)) << message;
  EXPECT_EQ(message, "zoka: annuaire " + book_path +
                         " : 3 ajoutées, 1 ignorée (0 déjà là, 1 illisibles ou d'un autre genre)");
  EXPECT_EQ(read_phonebook(book_path),
            "1000 one.example.org:23 | Un\n1001 two.example.org:2323 | Deux\n"
            "1002 tcp:three.example.org:5000 | Trois\n");
  ASSERT_TRUE(import_phonebook_file(list_path, message));
  EXPECT_NE(message.find(" : 0 ajoutée, 4 ignorées (3 déjà là"), std::string::npos) << message;

  EXPECT_FALSE(import_phonebook_file(std::string(folder) + "/none.ini", message));
  EXPECT_NE(message.find("none.ini"), std::string::npos);
  unsetenv("ZOKA_PHONEBOOK");
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

}  // namespace
}  // namespace host
