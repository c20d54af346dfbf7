// A click on a word: the word goes to the server with ENTER; in Videotex
// the names of the Minitel keys printed on a page are sent as those keys.
#include <cstring>

#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

constexpr int kWordSize = 80;
constexpr uint8_t kMinitelSeparator = 0x13;

bool is_word_char(uint8_t ch) {
  return ch == '*' || ch == '.' || ch == '?' || ch == '_' || (ch >= '0' && ch <= '9') ||
         (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 128 && ch <= 168);
}

bool videotex() {
  return mouse_actions.videotex_mode && mouse_actions.videotex_mode();
}

void send_text(const char* text) {
  if (mouse_actions.send_text) mouse_actions.send_text(text);
}

void send_byte(uint8_t byte) {
  if (mouse_actions.send_byte) mouse_actions.send_byte(byte);
}

void send_enter() {
  if (videotex())
    send_text("^SA");
  else
    send_byte('\r');
}

uint8_t ascii_upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// Equal up to the end of the shorter text, ASCII case ignored.
bool starts_alike(const char* word, const char* key_name) {
  for (; *word && *key_name; ++word, ++key_name)
    if (ascii_upper(static_cast<uint8_t>(*word)) != static_cast<uint8_t>(*key_name)) return false;
  return true;
}

struct MinitelKey {
  const char* name;
  char letter;
};
// Suite comes before Sommaire: a lone S is Suite.
constexpr MinitelKey kMinitelKeys[] = {
    {"ENVOI", 'A'},  {"RETOUR", 'B'}, {"SUITE", 'H'}, {"SOMM", 'F'},
    {"CORREC", 'G'}, {"ANNU", 'E'},   {"GUIDE", 'D'}, {"REPET", 'C'},
    {"FIN", 'I'},    {"CONNEX", 'I'}, {"CNX", 'I'},
};

}  // namespace

char minitel_key_of_word(const char* word) {
  if (word == nullptr || *word == '\0') return 0;
  for (const MinitelKey& key : kMinitelKeys)
    if (starts_alike(word, key.name)) return key.letter;
  return 0;
}

void click_word() {
  const uint8_t col = mouse_col();
  const uint8_t row = mouse_row();
  if (!is_word_char(read_char_at(col, row))) return send_enter();
  int start = col;
  while (start > 0 && is_word_char(read_char_at(static_cast<uint8_t>(start - 1), row))) --start;
  char word[kWordSize + 1] = {};
  int length = 0;
  for (int c = start; c <= screen_state.max_col; ++c) {
    const uint8_t ch = read_char_at(static_cast<uint8_t>(c), row);
    if (!is_word_char(ch)) break;
    if (length == kWordSize) return send_enter();
    word[length++] = static_cast<char>(ch);
  }
  if (length == kWordSize) return send_enter();  // no end in sight
  if (!videotex()) {
    send_text(word);
    send_byte('\r');
    return;
  }
  if (const char key = minitel_key_of_word(word)) {
    send_byte(kMinitelSeparator);
    send_byte(static_cast<uint8_t>(key));
    return;
  }
  send_text(word);
  send_text("^SA");
}
