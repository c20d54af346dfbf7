#include "support/term_script.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/session.h"
#include "capture/log_file.h"
#include "core/status_line.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "term/ansi.h"
#include "term/qnx.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

namespace zoka_test {
namespace {

// One script line cut into words; a quoted string stays one word, quotes
// kept so that byte and text arguments can tell it from a bare word.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      word += line[i++];
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) word += line[i++];
        word += line[i++];
      }
      word += '"';
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

bool is_quoted(const std::string& word) {
  return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

std::optional<int> hex_byte(const std::string& text) {
  if (text.size() != 4 || (text.rfind("0x", 0) != 0 && text.rfind("\\x", 0) != 0))
    return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str() + 2, &end, 16);
  if (*end != 0) return std::nullopt;
  return static_cast<int>(value);
}

// The inside of a quoted word with its escapes undone (still UTF-8).
std::string unquote(const std::string& word) {
  std::string out;
  for (size_t i = 1; i + 1 < word.size(); ++i) {
    if (word[i] != '\\' || i + 2 >= word.size()) {
      out += word[i];
      continue;
    }
    const char next = word[++i];
    switch (next) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x':
        out += static_cast<char>(std::strtol(word.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      default:
        out += next;
        break;
    }
  }
  return out;
}

// UTF-8 text to CP437 bytes; bytes below 0x80 pass as they are.
std::string to_cp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += static_cast<char>(pc::unicode_to_cp437(cp));
    i += 1 + extra;
  }
  return out;
}

struct NamedByte {
  const char* name;
  uint8_t byte;
};
constexpr NamedByte kControlNames[] = {
    {"NUL", 0x00}, {"SOH", 0x01}, {"STX", 0x02}, {"ETX", 0x03}, {"EOT", 0x04}, {"ENQ", 0x05},
    {"ACK", 0x06}, {"BEL", 0x07}, {"BS", 0x08},  {"HT", 0x09},  {"TAB", 0x09}, {"LF", 0x0A},
    {"VT", 0x0B},  {"FF", 0x0C},  {"CR", 0x0D},  {"SO", 0x0E},  {"SI", 0x0F},  {"DLE", 0x10},
    {"DC1", 0x11}, {"DC2", 0x12}, {"REP", 0x12}, {"DC3", 0x13}, {"SEP", 0x13}, {"DC4", 0x14},
    {"NAK", 0x15}, {"SYN", 0x16}, {"ETB", 0x17}, {"CAN", 0x18}, {"EM", 0x19},  {"SS2", 0x19},
    {"SUB", 0x1A}, {"ESC", 0x1B}, {"FS", 0x1C},  {"GS", 0x1D},  {"RS", 0x1E},  {"US", 0x1F},
    {"SP", 0x20},  {"DEL", 0x7F}, {"CSI", 0x9B},
};

// Byte tokens to the bytes they stand for; false on a malformed token.
std::string bytes_of(const std::vector<std::string>& words, size_t first) {
  std::string out;
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (is_quoted(w)) {
      out += to_cp437(unquote(w));
      continue;
    }
    if (auto value = hex_byte(w)) {
      out += static_cast<char>(*value);
      continue;
    }
    const auto named = std::find_if(std::begin(kControlNames), std::end(kControlNames),
                                    [&](const NamedByte& n) { return w == n.name; });
    if (named != std::end(kControlNames)) {
      out += static_cast<char>(named->byte);
      continue;
    }
    out += to_cp437(w);
  }
  return out;
}

// Keys as the keyboard controller receives them: scan code and character.
struct NamedKey {
  const char* name;
  uint8_t scan;
  uint8_t character;
};
constexpr NamedKey kKeyNames[] = {
    {"Enter", 0x1C, 13},
    {"Ctrl-Enter", 0x1C, 10},
    {"Backspace", 0x0E, 8},
    {"Tab", 0x0F, 9},
    {"Esc", 0x01, 27},
    {"Home", 0x47, 0},
    {"Up", 0x48, 0},
    {"PgUp", 0x49, 0},
    {"Left", 0x4B, 0},
    {"Right", 0x4D, 0},
    {"End", 0x4F, 0},
    {"Down", 0x50, 0},
    {"PgDn", 0x51, 0},
    {"Ins", 0x52, 0},
    {"Del", 0x53, 0},
    {"KP+", 0x4E, '+'},
    {"KP-", 0x4A, '-'},
    {"Ctrl-PgUp", 0x84, 0},
    {"Ctrl-PgDn", 0x76, 0},
    // Command keys that switch the emulation or clear the screen.
    {"Alt-T", 0x14, 0},
    {"Alt-A", 0x1E, 0},
    {"Alt-V", 0x2F, 0},
    {"Alt-Q", 0x10, 0},
    {"Alt-C", 0x2E, 0},
};

// F1..F10 with Shift-, Ctrl- and Alt- prefixes.
std::optional<NamedKey> function_key(const std::string& word) {
  struct Prefix {
    const char* text;
    uint8_t first_scan;
  } prefixes[] = {{"Shift-F", 0x54}, {"Ctrl-F", 0x5E}, {"Alt-F", 0x68}, {"F", 0x3B}};
  for (const Prefix& p : prefixes) {
    const std::string prefix = p.text;
    if (word.rfind(prefix, 0) != 0) continue;
    const int n = std::atoi(word.c_str() + prefix.size());
    if (n < 1 || n > 10 || word.size() > prefix.size() + 2) return std::nullopt;
    return NamedKey{"", static_cast<uint8_t>(p.first_scan + n - 1), 0};
  }
  return std::nullopt;
}

struct Field {
  const char* name;
  uint8_t* value;
};

class ScriptRun {
 public:
  ScriptRun(const std::string& path, TestLine& line, const std::function<void()>& run)
      : path_(path), line_(line), run_(run) {
    log_write_buffer = log_bytes_;
    log_fill = 0;
    log_state = 0;
  }
  ~ScriptRun() {
    log_state = 0;
    log_fill = 0;
    log_write_buffer = nullptr;
  }

  void run() {
    std::ifstream in(path_);
    if (!in) {
      ADD_FAILURE() << "cannot read " << path_;
      return;
    }
    std::string text;
    while (std::getline(in, text)) {
      ++line_number_;
      const std::vector<std::string> words = split_words(text);
      if (!words.empty()) step(words);
    }
  }

 private:
  void fail(const std::string& message) { ADD_FAILURE_AT(path_.c_str(), line_number_) << message; }

  int number(const std::string& word) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end != 0) fail("not a number: " + word);
    return static_cast<int>(value);
  }

  bool need(const std::vector<std::string>& w, size_t count) {
    if (w.size() >= count) return true;
    fail("too few words for " + w[0]);
    return false;
  }

  int col(const std::string& word) { return origin_col_ + number(word); }
  int row(const std::string& word) { return origin_row_ + number(word); }

  void step(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    if (verb == "?") {
      if (need(w, 2)) expect(w);
    } else if (verb == "mode") {
      if (need(w, 2)) select_mode(w[1]);
    } else if (verb == "origin") {
      if (!need(w, 3)) return;
      origin_col_ = number(w[1]);
      origin_row_ = number(w[2]);
    } else if (verb == "set") {
      if (need(w, 3)) set_field(w[1], number(w[2]));
    } else if (verb == "put") {
      if (!need(w, 4)) return;
      const std::string text = bytes_of({w[3]}, 0);
      const uint8_t attr = static_cast<uint8_t>(w.size() > 4 ? number(w[4]) : 0x07);
      put_text_at(static_cast<uint8_t>(col(w[1])), static_cast<uint8_t>(row(w[2])), text.c_str(),
                  attr);
    } else if (verb == "at") {
      if (need(w, 3)) goto_xy(static_cast<uint8_t>(col(w[1])), static_cast<uint8_t>(row(w[2])));
    } else if (verb == "recv") {
      line_.inject(bytes_of(w, 1));
      run_();
    } else if (verb == "key") {
      type_keys(w);
      run_();
    } else if (verb == "carrier") {
      if (!need(w, 2)) return;
      line_.set_carrier(w[1] == "on");
      run_();
    } else {
      fail("unknown line: " + verb);
    }
  }

  void select_mode(const std::string& name) {
    if (name == "tty") {
      set_terminal_mode(0);
    } else if (name == "ansi") {
      set_terminal_mode(1);
      ansi_reset_on_select();
    } else if (name == "videotex") {
      set_terminal_mode(2);
      videotex_reset();
    } else if (name == "qnx") {
      set_terminal_mode(3);
      ansi_reset_on_select();
      qnx_reset_on_select();
    } else {
      fail("unknown mode: " + name);
    }
  }

  uint8_t* field(const std::string& name) {
    const Field fields[] = {
        {"local_echo", &local_echo},
        {"cr_adds_lf", &cr_adds_lf},
        {"destructive_motion", &destructive_motion},
        {"insert_mode", &insert_mode},
        {"wrap_mode", &screen_state.wrap_mode},
        {"right_margin", &screen_state.right_margin},
        {"text_attr", &screen_state.text_attr},
        {"data_bits", &line_settings.data_bits},
        {"v23_active", &line_settings.v23_active},
        {"log_state", &log_state},
        {"carrier_seen", &session_state.carrier_seen},
        {"page_mode", &videotex_page_mode},
        {"qnx_attr", &qnx_attr},
        {"scroll_top", &screen_state.scroll_top},
        {"bottom_row", &screen_state.bottom_row},
    };
    for (const Field& f : fields)
      if (name == f.name) return f.value;
    fail("unknown field: " + name);
    return nullptr;
  }

  void set_field(const std::string& name, int value) {
    if (uint8_t* f = field(name)) *f = static_cast<uint8_t>(value);
  }

  void type_keys(const std::vector<std::string>& w) {
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& word = w[i];
      if (is_quoted(word)) {
        for (char c : to_cp437(unquote(word))) pc::keyboard_event(0x10, static_cast<uint8_t>(c), 0);
        continue;
      }
      if (auto value = hex_byte(word)) {
        pc::keyboard_event(0, static_cast<uint8_t>(*value), 0);
        continue;
      }
      const auto named = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                      [&](const NamedKey& k) { return word == k.name; });
      std::optional<NamedKey> key;
      if (named != std::end(kKeyNames))
        key = *named;
      else
        key = function_key(word);
      if (!key) {
        fail("unknown key: " + word);
        continue;
      }
      pc::keyboard_event(key->scan, key->character, 0);
    }
  }

  void expect(const std::vector<std::string>& w) {
    const std::string& what = w[1];
    if (what == "cursor") {
      if (!need(w, 4)) return;
      const int want_col = col(w[2]), want_row = row(w[3]);
      if (screen_state.cursor_col != want_col || screen_state.cursor_row != want_row)
        fail("cursor at " + std::to_string(screen_state.cursor_col - origin_col_) + " " +
             std::to_string(screen_state.cursor_row - origin_row_) + ", expected " + w[2] + " " +
             w[3]);
    } else if (what == "text") {
      if (!need(w, 5)) return;
      expect_text(col(w[2]), row(w[3]), unquote(w[4]));
    } else if (what == "attr") {
      if (!need(w, 5)) return;
      const int count = w.size() > 5 ? number(w[5]) : 1;
      const int first = col(w[2]), r = row(w[3]), want = number(w[4]);
      for (int c = first; c < first + count; ++c) {
        const int got = read_attr_at(static_cast<uint8_t>(c), static_cast<uint8_t>(r));
        if (got != want) {
          std::ostringstream message;
          message << "attribute at " << c - origin_col_ << " " << w[3] << " is 0x" << std::hex
                  << got << ", expected 0x" << want;
          fail(message.str());
          return;
        }
      }
    } else if (what == "field") {
      if (!need(w, 4)) return;
      const uint8_t* f = field(w[2]);
      if (f && *f != number(w[3])) fail(w[2] + " is " + std::to_string(*f) + ", expected " + w[3]);
    } else if (what == "sent") {
      expect_bytes("sent", (pc::pump_now(), line_.take_sent()), bytes_of(w, 2));
    } else if (what == "logged") {
      expect_bytes("logged", std::string(reinterpret_cast<const char*>(log_bytes_), log_fill),
                   bytes_of(w, 2));
    } else {
      fail("unknown expectation: " + what);
    }
  }

  void expect_text(int first_col, int r, const std::string& want) {
    // As many cells as the expected text has characters.
    std::string got;
    int c = first_col;
    for (size_t i = 0; i < want.size(); ++c) {
      const auto lead = static_cast<unsigned char>(want[i]);
      i += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      got += cell_utf8(read_char_at(static_cast<uint8_t>(c), static_cast<uint8_t>(r)));
    }
    if (got != want) fail("text \"" + got + "\", expected \"" + want + "\"");
  }

  void expect_bytes(const char* what, const std::string& got, const std::string& want) {
    if (got == want) return;
    std::ostringstream message;
    message << what << ":";
    for (unsigned char c : got) message << ' ' << std::hex << int(c);
    message << ", expected:";
    for (unsigned char c : want) message << ' ' << std::hex << int(c);
    fail(message.str());
  }

  std::string path_;
  TestLine& line_;
  const std::function<void()>& run_;
  int line_number_ = 0;
  int origin_col_ = 0;
  int origin_row_ = 0;
  uint8_t log_bytes_[kLogWriteBufferSize] = {};
};

}  // namespace

std::string cell_utf8(uint8_t byte) {
  char32_t cp = byte == 0 ? U' ' : pc::kCp437ToUnicode[byte];
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::vector<std::string> term_script_files(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".test") == 0)
        files.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string term_script_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.size() - 5);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

void run_term_script(const std::string& path, TestLine& line,
                     const std::function<void()>& run_terminal) {
  ScriptRun(path, line, run_terminal).run();
}

}  // namespace zoka_test
