#include "host/modem/phonebook_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include "host/modem/phonebook.h"
#include "host/modem/phonebook_entries.h"
#include "host/net/net_address.h"
#include "host/system_error_text.h"
#include "pc/charsets.h"

namespace host {

namespace {

constexpr size_t kMaxListBytes = 4 * 1024 * 1024;
constexpr unsigned kFirstImportedNumber = 1000;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Section {
  std::string name, address, port, type, user;
  bool spoiled = false;
};

// A name goes into a phonebook line: no field separator, no comment, no
// line break, nothing unprintable.
std::string clean_name(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '|' || c == '#' || u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  return std::string(trim_spaces(out));
}

bool login_name(std::string_view user) {
  if (user.empty() || user.size() > 64) return false;
  return std::all_of(user.begin(), user.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

bool entry_of(const Section& s, ListedEntry& entry) {
  if (s.spoiled || s.name.empty() || s.address.empty()) return false;
  const std::string type = s.type.empty() ? "telnet" : lower(s.type);
  uint16_t default_port = 0;
  std::string prefix;
  if (type == "telnet") {
    default_port = 23;
  } else if (type == "ssh") {
    default_port = 22;
    prefix = "ssh:";
  } else if (type == "rlogin") {
    default_port = 513;
    prefix = "rlogin:";
  } else if (type == "raw") {
    prefix = "tcp:";  // no usual port: an entry without one is skipped
  } else {
    return false;  // modem, serial, shell...: not called by the modem
  }
  const bool takes_user = type == "ssh" || type == "rlogin";
  unsigned port = default_port;
  if (!s.port.empty()) {
    if (s.port.size() > 5 || !std::all_of(s.port.begin(), s.port.end(), ::isdigit)) return false;
    port = static_cast<unsigned>(std::stoul(s.port));
  }
  // An IPv6 address comes as it is, without the brackets a port needs.
  const bool bare_v6 = s.address.find(':') != s.address.rfind(':') && s.address[0] != '[';
  const std::string host = bare_v6 ? "[" + s.address + "]" : s.address;
  const auto address = parse_net_address(host + ":" + std::to_string(port), default_port);
  if (!address || address->host.find_first_of(" \t|#,") != std::string::npos) return false;
  std::string user;
  if (takes_user && !s.user.empty()) {
    if (!login_name(s.user)) return false;
    user = s.user + "@";
  }
  const bool v6 = address->host.find(':') != std::string::npos;
  entry.name = clean_name(s.name);
  // A name the phonebook would read as an emulation or a set is no name.
  if (entry.name.empty() || emulation_named(entry.name) >= 0 || pc::charset_named(entry.name))
    return false;
  entry.target = prefix + user + (v6 ? "[" + address->host + "]" : address->host) + ":" +
                 std::to_string(address->port);
  return true;
}

}  // namespace

DialingList parse_dialing_list(std::string_view text) {
  DialingList list;
  bool in_section = false;
  Section section;
  // Editors on other systems may begin the file with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  auto finish = [&] {
    if (!in_section) return;
    ListedEntry entry;
    if (entry_of(section, entry))
      list.entries.push_back(std::move(entry));
    else
      ++list.unusable;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (raw.size() > kMaxListLineBytes) {
      section.spoiled = true;
      continue;
    }
    const std::string_view line = trim_spaces(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      finish();
      in_section = true;
      section = Section{};
      const size_t close = line.find(']');
      if (close == std::string_view::npos)
        section.spoiled = true;
      else
        section.name = std::string(trim_spaces(line.substr(1, close - 1)));
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_section || equals == std::string_view::npos) continue;
    const std::string key = lower(trim_spaces(line.substr(0, equals)));
    const std::string value(trim_spaces(line.substr(equals + 1)));
    if (key == "address")
      section.address = value;
    else if (key == "port")
      section.port = value;
    else if (key == "connectiontype")
      section.type = value;
    else if (key == "username")
      section.user = value;
  }
  finish();
  return list;
}

ImportResult merge_into_phonebook(std::string_view book, const DialingList& list) {
  ImportResult result;
  result.book = std::string(book);
  std::set<std::string> names, targets, numbers;
  for (const PhonebookEntry& entry : phonebook_entries(book)) {
    if (!entry.name.empty()) names.insert(lower(entry.name));
    targets.insert(lower(entry.target));
    numbers.insert(phone_digits(entry.number));
  }
  if (!result.book.empty() && result.book.back() != '\n') result.book += '\n';
  unsigned number = kFirstImportedNumber;
  for (const ListedEntry& entry : list.entries) {
    if (names.count(lower(entry.name)) || targets.count(lower(entry.target))) {
      ++result.skipped;
      continue;
    }
    while (numbers.count(std::to_string(number))) ++number;
    const std::string line =
        std::to_string(number) + " " + entry.target + " | " + entry.name + "\n";
    // What the modem reads of the file has its bounds: past them an entry
    // would never be reached.
    if (result.book.size() + line.size() > kMaxPhonebookBytes) {
      ++result.skipped;
      continue;
    }
    result.book += line;
    numbers.insert(std::to_string(number));
    names.insert(lower(entry.name));
    targets.insert(lower(entry.target));
    ++result.added;
  }
  return result;
}

namespace {

bool write_whole(const std::string& path, const std::string& text, std::string& error) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // The folder of the default phonebook may not be there yet.
    for (size_t at = path.find('/', 1); at != std::string::npos && at <= slash;
         at = path.find('/', at + 1))
      ::mkdir(path.substr(0, at).c_str(), 0700);
  }
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = system_error_text(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  if (!ok) error = system_error_text(errno);
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (ok) error = system_error_text(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool import_phonebook_file(const std::string& list_path, std::string& message) {
  std::string error;
  const std::optional<std::string> text = read_regular_file(list_path, kMaxListBytes);
  if (!text) {
    // A device, a pipe: not the file of a list.
    message = "zoka: " + list_path + " : " +
              (errno == ENODEV ? "ce n'est pas un fichier ordinaire" : system_error_text(errno));
    return false;
  }
  const DialingList list = parse_dialing_list(*text);
  const std::string book_path = phonebook_path();
  const std::string book = read_phonebook(book_path);
  const ImportResult merged = merge_into_phonebook(book, list);
  if (merged.added > 0 && !write_whole(book_path, merged.book, error)) {
    message = "zoka: " + book_path + " : " + error;
    return false;
  }
  message = "zoka: annuaire " + book_path + " : " + std::to_string(merged.added) + " ajoutée" +
            (merged.added > 1 ? "s" : "") + ", " + std::to_string(merged.skipped + list.unusable) +
            " ignorée" + (merged.skipped + list.unusable > 1 ? "s" : "") + " (" +
            std::to_string(merged.skipped) + " déjà là, " + std::to_string(list.unusable) +
            " illisibles ou d'un autre genre)";
  return true;
}

}  // namespace host
