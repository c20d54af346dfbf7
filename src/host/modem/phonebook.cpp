#include "host/modem/phonebook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

bool ignored_in_number(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '-':
    case '.':
    case ',':
    case 'T':
    case 't':
    case 'P':
    case 'p':
    case 'W':
    case 'w':
      return true;
    default:
      return false;
  }
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string phone_digits(std::string_view dial) {
  std::string digits;
  for (char c : dial) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '*' || c == '#') {
      digits += c;  // keys of a telephone keypad
    } else if (!ignored_in_number(c)) {
      return "";
    }
  }
  return digits;
}

std::optional<std::string> phonebook_lookup(std::string_view book, std::string_view dial) {
  const std::string wanted = phone_digits(dial);
  if (wanted.empty()) return std::nullopt;
  while (!book.empty()) {
    const size_t end = book.find('\n');
    std::string_view line = book.substr(0, end);
    book = end == std::string_view::npos ? std::string_view{} : book.substr(end + 1);
    line = trim(line.substr(0, line.find('#')));
    line = trim(line.substr(0, line.find('|')));  // the name and settings after it
    const size_t split = line.find_last_of(" \t");
    if (split == std::string_view::npos) continue;
    if (phone_digits(trim(line.substr(0, split))) == wanted) {
      return std::string(trim(line.substr(split + 1)));
    }
  }
  return std::nullopt;
}

std::string phonebook_path() {
  if (const char* path = std::getenv("ZOKA_PHONEBOOK"); path && *path) return path;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/zoka/phonebook";
}

// Only a regular file is read: a FIFO or a device named there would wait
// for a writer or for input, with the whole program stopped in the dial.
// The open does not wait either (O_NONBLOCK), and fstat judges the file
// actually opened, not a name that could change in between.
std::optional<std::string> read_regular_file(const std::string& path, size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (stated && S_ISREG(st.st_mode)) {
    text.emplace(most, '\0');
    size_t filled = 0;
    while (filled < text->size()) {
      const ssize_t n = ::read(fd, text->data() + filled, text->size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<size_t>(n);
    }
    text->resize(filled);
  } else {
    errno = stated && S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
  }
  ::close(fd);
  return text;
}

std::string read_phonebook(const std::string& path) {
  return read_regular_file(path, kMaxPhonebookBytes).value_or("");
}

}  // namespace host
