// The upload and download menus: pick a protocol, name the file in a
// dialog pre-filled with the configured folder, check the line and the
// file, and hand the open file to the protocol.
#include "transfer/menus/protocol_menus.h"

#include <cstring>

#include "base/timing.h"
#include "config/config_block.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "transfer/ascii/ascii_send.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/download_file.h"
#include "transfer/services.h"
#include "transfer/xmodem/xmodem.h"
#include "transfer/zok/zok.h"

namespace {

constexpr KeyCode kEnter = 13;
constexpr KeyCode kEscape = 27;
// The arrow codes lie above 255, which keeps them out of the letter test in choose.
constexpr KeyCode kUp = 1072;
constexpr KeyCode kDown = 1080;
constexpr uint8_t kNoticeAttr = 0x9F;
constexpr uint8_t kNameMax = 63;

enum class Action { zok, ascii, xmodem, ymodem, jmodem, ymodem_batch, zmodem };

// The key must be a capital: choose folds what is typed to upper case before comparing.
struct Entry {
  const char* text;
  char key;
  Action action;
};

// The order matters: send_protocol_menu lets the first two entries run with fewer than 8 data bits
// by their index, so a new entry must not shift them.
constexpr Entry kSendEntries[] = {
    {" ZOK (Prot. Mirvel 7bits)", 'K', Action::zok},
    {" ASCII (Envoi de texte)  ", 'A', Action::ascii},
    {" X-MODEM (CheckSum & CRC)", 'X', Action::xmodem},
    {" Y-MODEM (x-modem 1 K)   ", 'O', Action::ymodem},
    {" J-MODEM                 ", 'J', Action::jmodem},
    {" Y-MODEM  Batch          ", 'Y', Action::ymodem_batch},
    {" Z-MODEM                 ", 'Z', Action::zmodem},
};

// All of these need 8 data bits. run_receive takes whatever is neither xmodem nor ymodem as
// JMODEM, and the batch entry is handled before it is called.
constexpr Entry kReceiveEntries[] = {
    {" X-MODEM (CheckSum & CRC)", 'X', Action::xmodem},
    {" Y-MODEM (x-modem 1 K)   ", 'O', Action::ymodem},
    {" J-MODEM                 ", 'J', Action::jmodem},
    {" Y-MODEM Batch           ", 'Y', Action::ymodem_batch},
};

constexpr uint8_t kEntryCol = 21;
// Seven send entries fill rows 14 to 20, inside a box that ends at row 21; the four receive
// entries end at row 17, above a border at 18. A longer table needs a taller box.
constexpr uint8_t kFirstEntryRow = 14;

// Runs the highlight over the entries; the chosen index, or -1 on Escape.
template <size_t N>
int choose(const Entry (&entries)[N]) {
  for (size_t i = 0; i < N; ++i)
    put_text_at(kEntryCol, kFirstEntryRow + i, entries[i].text, i == 0 ? 0x70 : 0x1F);
  // Left hidden on return, so the menus show it again before a name is typed and when they end.
  set_cursor_visible(false);
  int current = 0;
  for (;;) {
    const KeyCode key = get_key();
    if (key == kEscape) return -1;
    if (key == kEnter) return current;
    // At either end of the list next stays equal to current: the highlight stops there and nothing
    // is redrawn.
    int next = current;
    if (key == kUp && current > 0) next = current - 1;
    if (key == kDown && current + 1 < static_cast<int>(N)) next = current + 1;
    // A letter picks its entry at once, without Enter: 'j' is 106, less 32 gives 74, 'J'. Larger
    // codes are kept out because the cast to char would cut them down to some unrelated character.
    if (key < 256) {
      const char upper = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
      for (size_t i = 0; i < N; ++i)
        if (entries[i].key == upper) return static_cast<int>(i);
    }
    if (next != current) {
      put_text_at(kEntryCol, kFirstEntryRow + current, entries[current].text, 0x1F);
      put_text_at(kEntryCol, kFirstEntryRow + next, entries[next].text, 0x70);
      current = next;
    }
  }
}

// The entry's name follows the caption on the top border, so entry_col depends on the caption's
// length: the 24 characters of the send caption from column 7 give 31, the 25 of the receive one
// give 32.
void file_dialog(const char* caption, uint8_t entry_col, const Entry& entry, bool star_hint) {
  draw_box(5, 10, 70, 14, 0x17);
  put_text_at(7, 10, caption, 0x70);
  put_text_at(entry_col, 10, entry.text, 0x70);
  if (star_hint)
    put_text_at(6, 13, "[Terminez le nom par '* 'si 75 bauds (!!!)et petit buffer modem]", 0x17);
}

// The typed name in transfer_file_name, pre-filled with `folder`; false
// when empty or left with Escape.
bool ask_name(const char* folder) {
  // strncpy writes no ending zero when the folder fills all kNameMax characters; the cleared
  // buffer supplies it.
  std::memset(transfer_file_name, 0, sizeof transfer_file_name);
  std::strncpy(transfer_file_name, folder, kNameMax);
  if (edit_field(6, 12, transfer_file_name, 0x17, kNameMax, kEditAtEnd) == kEscape) return false;
  // Trimmed before the test, so a name made of blanks counts as empty.
  trim_blanks(transfer_file_name);
  return transfer_file_name[0] != 0;
}

// The wait for a key keeps the text readable, since the menu restores the screen as soon as its
// caller returns.
void notice_and_key(const char* text, int beeps) {
  alarm_beep(beeps);
  put_text_at(10, 11, text, kNoticeAttr);
  get_key();
}

bool eight_bits() {
  return line_settings.data_bits >= 8;
}

// Asks for the name, opens the file and runs the protocol. ZOK takes the handle through
// transfer_handle and ASCII as an argument, and both return from the switch; the handle is closed
// here only after the XMODEM, YMODEM and JMODEM sends.
void run_send(const Entry& entry) {
  const bool paced_entry = entry.action == Action::zok || entry.action == Action::ascii;
  file_dialog(" Fichier à envoyer sous "_cp437, 31, entry, paced_entry);
  if (!ask_name(config.upload_dir)) return;
  const SendMode mode = take_send_suffixes(transfer_file_name);
  // ask_name has already refused an empty name; this catches one that held nothing but suffixes.
  if (transfer_file_name[0] == 0) return;
  const int handle = pc::dos_open(transfer_file_name, pc::kDosRead);
  if (handle == pc::kDosNoHandle)
    return notice_and_key(" Fichier non trouvé !!! Appuyez sur une touche "_cp437, 2);
  // Takes the dialog off the screen, then saves the screen again for the restore that ends the
  // menu.
  restore_screen();
  save_screen();
  set_cursor_visible(false);
  switch (entry.action) {
    case Action::zok:
      transfer_handle = handle;
      zok_send(mode);
      return;
    case Action::ascii:
      ascii_send(handle, mode);
      return;
    case Action::xmodem:
      xmodem_send(kXmodemBlock, handle);
      break;
    case Action::ymodem:
      xmodem_send(kYmodemBlock, handle);
      break;
    // Only JMODEM gets here: send_protocol_menu hands the two batch protocols to batch_send.
    default:
      jmodem_send(handle);
      break;
  }
  pc::dos_close(handle);
}

// The existing-file question, for anything that has the name (an empty
// file or a link too); true to go on, `replace` when the user said so.
bool replace_existing(bool& replace) {
  // A free name goes on with replace false, so a true result alone does not mean that a file may
  // be overwritten.
  replace = false;
  if (!download_path_taken(transfer_file_name)) return true;
  alarm_beep(1);
  put_text_at(10, 11, " Il existe déja ! "_cp437, kNoticeAttr);
  put_text_at(28, 11, "On le remplace ? (O/N):", 0x1F);
  goto_xy(51, 11);
  const KeyCode key = get_key();
  // Any key but O, Escape included, counts as no, and run_receive then asks for a name again.
  replace = key == 'O' || key == 'o';
  return replace;
}

// Repeats the dialog until a name is free or its replacement is agreed; Escape or an empty name
// leaves before anything is opened. Once the file is open, it ends in either download_finish or
// download_abandon.
void run_receive(const Entry& entry) {
  make_download_folder();  // the prompt offers it
  bool replace = false;
  for (;;) {
    file_dialog(" Fichier à recevoir sous "_cp437, 32, entry, false);
    if (!ask_name(config.download_dir)) return;
    if (replace_existing(replace)) break;
  }
  // The file is received beside the name and takes it only when whole:
  // a failed receive leaves the old file as it was.
  DownloadFile file;
  if (!download_open_path(file, transfer_file_name, replace))
    return notice_and_key(" Impossible d'ouvrir ça...!!! Appuyez sur une touche "_cp437, 2);
  restore_screen();
  save_screen();
  set_cursor_visible(false);
  // Stays false unless the protocol reports a complete file; for xmodem_receive only a result of 1
  // counts.
  bool whole = false;
  if (entry.action == Action::xmodem)
    whole = xmodem_receive(kXmodemBlock, file.handle) == 1;
  else if (entry.action == Action::ymodem)
    whole = xmodem_receive(kYmodemBlock, file.handle) == 1;
  else
    whole = jmodem_receive(file.handle);
  if (whole)
    download_finish(file);
  else
    download_abandon(file, false);
}

}  // namespace

// Draws over the menu and leaves the box there after the pause; the caller has to restore the
// screen.
void eight_bit_notice() {
  draw_box(24, 16, 45, 22, 0x4E);
  put_text_at(25, 17, "Les Protocoles de la", 0x4F);
  put_text_at(25, 18, "famille  X-Modem  ne", 0x4F);
  put_text_at(25, 19, "peuvent  fonctionner", 0x4F);
  put_text_at(25, 20, "qu'en 8 bits data !!", 0x4F);
  alarm_beep(3);
  delay_ms(2000);
}

void send_protocol_menu() {
  save_screen();
  draw_box(20, 12, 46, 21, 0x1F);
  put_text_at(24, 12, " Protocole d'Envoi: ", 0x70);
  const int chosen = choose(kSendEntries);
  if (chosen >= 0) {
    const Entry& entry = kSendEntries[chosen];
    // Indexes 0 and 1, ZOK and ASCII, may run on a 7-bit line.
    if (!eight_bits() && chosen >= 2) {
      eight_bit_notice();
    } else if (entry.action == Action::ymodem_batch || entry.action == Action::zmodem) {
      restore_screen();
      batch_send(entry.action == Action::zmodem ? kBatchZmodem : kBatchYmodem);
    } else {
      // The menu box goes before the dialog is drawn, and the cursor that choose hid comes back
      // for typing the name.
      restore_screen();
      save_screen();
      set_cursor_visible(true);
      run_send(entry);
    }
  }
  // Every path ends here, Escape in the menu and a failed transfer included.
  restore_screen();
  set_cursor_visible(true);
}

void receive_protocol_menu() {
  save_screen();
  draw_box(20, 12, 46, 18, 0x1F);
  put_text_at(23, 12, " Protocole Réception "_cp437, 0x70);
  put_text_at(20, 19, "Zok et Z-modem:Automatiques", 0x0A);
  const int chosen = choose(kReceiveEntries);
  if (chosen >= 0) {
    const Entry& entry = kReceiveEntries[chosen];
    // Unlike the send menu, no entry is exempt.
    if (!eight_bits()) {
      eight_bit_notice();
    } else if (entry.action == Action::ymodem_batch) {
      set_cursor_visible(false);
      batch_receive(kBatchYmodem);
    } else {
      restore_screen();
      save_screen();
      set_cursor_visible(true);
      run_receive(entry);
    }
  }
  restore_screen();
  set_cursor_visible(true);
}
