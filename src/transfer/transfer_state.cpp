// The name buffer, the open handle and the typed-name suffixes the menus
// and the command-line mode hand to the protocols.
#include <cstring>

#include "pc/dos_files.h"
#include "transfer/services.h"

char transfer_file_name[kNameBufferSize];
int transfer_handle = pc::kDosNoHandle;

void trim_blanks(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  if (lead) std::memmove(text, text + lead, length - lead + 1);
}

namespace {
bool take_last(char* name, char suffix) {
  const size_t length = std::strlen(name);
  if (length == 0 || name[length - 1] != suffix) return false;
  name[length - 1] = 0;
  trim_blanks(name);
  return true;
}
}  // namespace

SendMode take_send_suffixes(char* name) {
  trim_blanks(name);
  SendMode mode = kSendPlain;
  if (take_last(name, '*')) mode = kSendSlow;
  if (take_last(name, '$')) mode = kSendDollar;
  return mode;
}
