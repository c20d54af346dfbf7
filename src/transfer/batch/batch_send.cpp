// Batch send, ZMODEM or YMODEM batch: the names with their wildcards, the
// window, the session over the list, the end of the batch.
#include "transfer/batch/batch_send.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/timing.h"
#include "config/config_block.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "transfer/batch/batch_progress.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_sender.h"
#include "transfer/menus/status_window.h"
#include "transfer/services.h"
#include "transfer/zmodem/zmodem_port_link.h"

namespace {

constexpr uint8_t kAttrCount = 0x2E;
constexpr unsigned kFileMode = 0644;
constexpr unsigned kReadOnlyMode = 0444;
constexpr char kNoFileCommand[] = "echo \"SendZmodem: Can't open any requested files\"";

// Name, NUL, "size time mode" as the receivers read them.
void build_header(SendFile& f, const std::string& path) {
  std::string name = path;
  if (name.size() >= 2 && name[0] >= 'a' && name[0] <= 'p' && name[1] == ':') name.erase(0, 2);
  for (char& c : name)
    if (c == '\\') c = '/';
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::memset(f.header, 0, sizeof f.header);
  // The 40 bytes held back take the NUL after the name and up to 38 bytes of text with its own
  // NUL. The cleared buffer supplies the first NUL.
  const size_t name_length = std::min(name.size(), sizeof f.header - 40);
  std::memcpy(f.header, name.data(), name_length);
  const int info =
      std::snprintf(reinterpret_cast<char*>(f.header) + name_length + 1, 38, "%lu %lo %o",
                    static_cast<unsigned long>(f.length), static_cast<unsigned long>(f.time),
                    f.read_only ? kReadOnlyMode : kFileMode);
  // Both NULs are counted: "a.txt" with "100 0 644" gives 5 + 1 + 9 + 1 = 16 bytes.
  f.header_length = name_length + 1 + static_cast<size_t>(info) + 1;
}

bool open_send_file(BatchSender& b, const std::string& path) {
  SendFile& f = b.file;
  f.handle = pc::dos_open(path.c_str(), pc::kDosRead);
  if (f.handle == pc::kDosNoHandle) return false;
  // The lower-cased copy serves the archive test alone; the open and the header use the path as it
  // was given.
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (is_archive_name(lower.c_str())) b.zf2 = 0;
  f.length = open_file_size(f.handle);
  f.time = open_file_time(f.handle);
  uint8_t attributes = 0;
  f.read_only =
      pc::dos_get_attributes(path.c_str(), attributes) && (attributes & pc::kDosAttrReadOnly) != 0;
  // Comes after the length, time and read-only flag are set, because the header text is made from
  // them.
  build_header(f, path);
  char shown[kShortNameSize];
  std::string copy = path;
  transfer_name(shown, copy.data());
  batch_show_file(shown, f.length);
  batch_note("");
  batch_progress.length = f.length;
  batch_progress.position = 0;
  batch_progress.start_s = transfer_clock_s();
  batch_progress.start_us = transfer_clock_us();
  batch_show_progress();
  batch_message(" Attente Acquittement...");
  return true;
}

enum class Outcome { sent, skipped, failed };

// Sends one file by the protocol the receiver answers with, whatever the menu choice was. A file
// that cannot be opened is skipped and the batch goes on, while a failure on the line ends the
// batch.
Outcome send_one(BatchSender& b, const std::string& path, bool zmodem_choice) {
  if (!open_send_file(b, path)) return Outcome::skipped;
  // Once the receiver is known to speak ZMODEM, later files go out without waiting for a new
  // start.
  if (!b.zmodem_seen) {
    const int start = batch_wait_start(b);
    if (start < 0) return Outcome::failed;
    if (start == zm::kZpad && !zmodem_sender_handshake(b)) return Outcome::failed;
  }
  (void)zmodem_choice;
  // Read again here, after the wait and the handshake above, to choose between the two protocols.
  if (b.zmodem_seen) return zmodem_send_file(b) == FileSent::done ? Outcome::sent : Outcome::failed;
  if (!ymodem_send_header_block(b)) return Outcome::failed;
  return ymodem_send_data(b) == FileSent::done ? Outcome::sent : Outcome::failed;
}

void show_files_left(size_t left) {
  // The label has six blanks, columns 37 to 42, and the count is then written into them at column
  // 39. The other order would wipe the count. Both labels have the same length, so "Fichier " also
  // covers the final s of the plural.
  put_text_at(27, 15, left == 1 ? "A envoyer:      Fichier " : "A envoyer:      Fichiers",
              kAttrCount);
  char text[8];
  std::snprintf(text, sizeof text, "%d ", static_cast<int>(left));
  put_text_at(39, 15, text, kAttrCount);
}

// Closes the session in the way the receiver expects. When no file was opened, a ZMODEM receiver
// is sent a command that reports it, and a YMODEM one gets nothing more.
void end_batch(BatchSender& b, bool any_opened) {
  if (any_opened) {
    if (b.zmodem_seen) {
      zmodem_end_session(b);
    } else if (batch_wait_start(b) >= 0) {
      // A YMODEM batch ends with a header block whose name is empty, sent once the receiver has
      // asked for the next file.
      b.file.header_length = 0;
      std::memset(b.file.header, 0, sizeof b.file.header);
      ymodem_send_header_block(b);
    }
    return;
  }
  const int start = b.zmodem_seen ? zm::kZpad : batch_wait_start(b);
  if (start == zm::kZpad) zmodem_send_command(b, kNoFileCommand);
}

}  // namespace

// Splits the typed line at blanks and expands each word as a pattern, so a name containing a space
// counts as two words. A file matched by two patterns is listed twice.
ListResult list_send_files(const char* typed, std::vector<std::string>& paths) {
  paths.clear();
  std::istringstream words(typed);
  std::string word;
  while (words >> word) {
    const size_t cut = word.find_last_of("\\:/");
    // The search gives bare names, so the folder of the pattern is put back in front:
    // "C:\UP\*.TXT" gives "C:\UP\" plus each name found.
    const std::string folder = cut == std::string::npos ? "" : word.substr(0, cut + 1);
    pc::DosFindData found;
    for (bool more = pc::dos_find_first(word.c_str(), found); more;
         more = pc::dos_find_next(found)) {
      // Tested before adding, so exactly kMaxSendFiles files are still accepted. On too_many the
      // list keeps the files found so far, and the caller has to go by the result.
      if (paths.size() == kMaxSendFiles) return ListResult::too_many;
      paths.push_back(folder + found.name);
    }
  }
  return paths.empty() ? ListResult::none : ListResult::ok;
}

// Runs the whole session over the list: an invitation for ZMODEM, each file in turn, then the end
// of the batch or a cancel. A user abort arrives as an exception from any depth and takes its own
// way out, with a single beep.
bool batch_send_files(int choice, const std::vector<std::string>& paths, ZmLink& link) {
  BatchSender b;
  b.s.link = &link;
  b.s.message = batch_message;
  // In tenths of a second: 600 is one minute.
  b.s.rx_timeout_tenths = 600;
  batch_progress = BatchProgress{};
  batch_progress.sending = true;
  bool ok = true;
  try {
    // ZRQINIT invites the receiver to start, so it goes out before any file is opened.
    if (choice == kBatchZmodem) send_hex_header(b.s, zm::kZrqinit, std::array<uint8_t, 4>{}.data());
    bool any_opened = false;
    for (size_t i = 0; i < paths.size() && ok; ++i) {
      // The file about to go is included: three files show 3, 2, 1.
      show_files_left(paths.size() - i);
      batch_ready();
      const Outcome outcome = send_one(b, paths[i], choice == kBatchZmodem);
      // A failed file was opened too, but a failure leads to the cancel below, so the flag matters
      // only when all went well.
      if (outcome != Outcome::skipped) any_opened = true;
      if (outcome == Outcome::failed) ok = false;
    }
    if (ok) {
      end_batch(b, any_opened);
    } else {
      zm::send_cancel(b.s);
    }
  } catch (const ZmUserAbort&) {
    batch_message("  Abandon par l' utilisateur.");
    zm::send_cancel(b.s);
    if (b.file.handle != pc::kDosNoHandle) pc::dos_close(b.file.handle);
    alarm_beep(1);
    return false;
  }
  // A failed open leaves kDosNoHandle here, so a batch whose last file was skipped has nothing to
  // close.
  if (b.file.handle != pc::kDosNoHandle) pc::dos_close(b.file.handle);
  // Only a batch that went through says it ended, a failed one keeps the
  // failure it showed; either is shown while the beeps sound, before the
  // window closes.
  if (ok) batch_message(" Transfert Terminé"_cp437);
  alarm_beep(3);
  return ok;
}

// Asks for the names, lists the files and runs the send in its window. The screen is saved twice:
// once around the dialog and once around the window or the error message, each save with its own
// restore.
void batch_send(int choice) {
  save_screen();
  set_cursor_visible(true);
  draw_box(5, 10, 70, 14, kAttrDialog);
  put_text_at(7, 10,
              choice == kBatchZmodem ? " Fichier(s) à envoyer sous Z-MODEM "_cp437
                                     : " Fichier(s) à envoyer sous Y-MODEM BATCH"_cp437,
              kAttrTitle);
  put_text_at(6, 13, "[ Un ou plusieurs noms de fichier. '*' et '?' acceptés. ]"_cp437,
              kAttrDialog);
  char names[64 + 1];
  // The field starts with the upload folder, so the user only adds a name or pattern to it.
  std::snprintf(names, sizeof names, "%s", config.upload_dir);
  const KeyCode key = edit_field(6, 12, names, kAttrDialog, 63, kEditAtEnd);
  restore_screen();
  // Escape or an empty field leaves here, with the screen already restored and the cursor still
  // on.
  if (key == 27 || names[0] == 0) return;
  save_screen();
  set_cursor_visible(false);
  std::vector<std::string> paths;
  const ListResult listed = list_send_files(names, paths);
  if (listed != ListResult::ok) {
    batch_window.message(listed == ListResult::none ? "Aucun fichier Trouvé !"_cp437
                                                    : "Trop de fichiers correspondent!");
    // The beep and the pause keep the message readable before the screen is restored.
    alarm_beep(1);
    delay_ms(1000);
  } else {
    batch_window.open(TransferDirection::send);
    put_text_at(28, 8,
                choice == kBatchZmodem ? "     ENVOI Z-MODEM     " : "  ENVOI Y-MODEM Batch  ",
                kAttrTitle);
    ZmPortLink link(line_settings.port);
    batch_send_files(choice, paths, link);
  }
  set_cursor_visible(true);
  restore_screen();
}
