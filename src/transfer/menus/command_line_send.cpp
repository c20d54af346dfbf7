// The command-line send mode: "SEND XMODEM|YMODEM file" sends one file,
// "SEND ZOK pattern" every file the pattern matches, one ZOK transfer each.
#include "transfer/menus/command_line_send.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "transfer/services.h"
#include "transfer/xmodem/xmodem.h"
#include "transfer/zok/zok.h"

namespace {

bool same_word(const char* argument, const char* capitals) {
  for (; *argument && *capitals; ++argument, ++capitals)
    if (std::toupper(static_cast<unsigned char>(*argument)) != *capitals) return false;
  return *argument == 0 && *capitals == 0;
}

void print(const char* format, const char* name) {
  char line[kNameBufferSize + 64];
  std::snprintf(line, sizeof line, format, name);
  pc::dos_write_stdout(line);
}

void set_name(const char* name) {
  std::strncpy(transfer_file_name, name, kNameBufferSize - 1);
  transfer_file_name[kNameBufferSize - 1] = 0;
}

int send_one(const char* name, int block_size, const char* protocol) {
  set_name(name);
  const int handle = pc::dos_open(transfer_file_name, pc::kDosRead);
  if (handle == pc::kDosNoHandle) {
    print("Fichier %s non trouvé\n"_cp437, name);
    return kSendNoFile;
  }
  char format[48];
  std::snprintf(format, sizeof format, "Envoi de %%s par %s\n", protocol);
  print(format, name);
  set_cursor_visible(false);
  save_screen();
  const int sent = xmodem_send(block_size, handle);
  pc::dos_close(handle);
  restore_screen();
  set_cursor_visible(true);
  return sent ? kSendDone : kSendFailed;
}

int send_matches(const char* pattern) {
  // The folder part keeps its last separator (a drive's ':' alone gives
  // none); '/' separates as '\' does.
  std::string folder = pattern;
  const size_t cut = folder.find_last_of("\\/");
  folder = cut == std::string::npos ? "" : folder.substr(0, cut + 1);
  pc::DosFindData found;
  if (!pc::dos_find_first(pattern, found)) {
    print("Fichier %s non trouvé\n"_cp437, pattern);
    return kSendNoFile;
  }
  // The worst outcome of the files: a transfer that failed outweighs a
  // file that could not be opened.
  int status = kSendDone;
  do {
    const std::string name = folder + found.name;
    set_name(name.c_str());
    transfer_handle = pc::dos_open(transfer_file_name, pc::kDosRead);
    if (transfer_handle == pc::kDosNoHandle) {
      print("Fichier %s non trouvé\n"_cp437, name.c_str());
      if (status == kSendDone) status = kSendNoFile;
      continue;
    }
    print("Envoi de %s par ZOK\n", name.c_str());
    if (!zok_send(kSendPlain)) status = kSendFailed;
  } while (pc::dos_find_next(found));
  return status;
}

}  // namespace

int command_line_send(int argc, char** argv) {
  if (argc < 2 || !same_word(argv[1], "SEND")) return -1;
  if (argc < 4) return kSendUsage;
  if (same_word(argv[2], "XMODEM")) return send_one(argv[3], kXmodemBlock, "XMODEM");
  if (same_word(argv[2], "YMODEM")) return send_one(argv[3], kYmodemBlock, "YMODEM");
  if (same_word(argv[2], "ZOK")) return send_matches(argv[3]);
  return kSendUsage;
}
