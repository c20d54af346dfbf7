// The session log: its file, and the dialog (ALT-L) that opens a log
// file, or pauses, resumes or closes the one in use.
#include "capture/log_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/session.h"
#include "base/timing.h"
#include "capture/capture_links.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "serial/serial_links.h"

uint8_t log_state = 0;
char log_file_name[64] = {};
int log_handle = pc::kDosNoHandle;
uint16_t log_fill = 0;

// Out of line everywhere, as the program's many callers make it: a
// benchmark with fewer callers would otherwise get it inlined into the
// emulators' receive paths and time other code than the program runs.
[[gnu::noinline]] void log_byte(uint8_t byte) {
  if (!log_write_buffer) return;
  log_write_buffer[log_fill++] = byte;
  if (log_fill >= kLogWriteBufferSize) log_flush();
}

[[gnu::noinline]] void log_bytes(const uint8_t* bytes, size_t count) {
  if (!log_write_buffer) return;
  while (count > 0) {
    const size_t piece = std::min<size_t>(count, kLogWriteBufferSize - log_fill);
    std::memcpy(log_write_buffer + log_fill, bytes, piece);
    log_fill = static_cast<uint16_t>(log_fill + piece);
    if (log_fill >= kLogWriteBufferSize) log_flush();
    bytes += piece;
    count -= piece;
  }
}

namespace {

void forget_log() {
  pc::dos_close(log_handle);
  log_handle = pc::kDosNoHandle;
  log_file_name[0] = 0;
  log_state = 0;
}

}  // namespace

void log_flush() {
  const uint16_t fill = log_fill;
  log_fill = 0;
  if (fill == 0 || log_handle == pc::kDosNoHandle || !log_write_buffer) return;
  if (pc::dos_write(log_handle, log_write_buffer, fill) == fill) return;
  const bool disk_full = pc::dos_last_error() == pc::kDosErrDiskFull;
  forget_log();
  show_log_write_failure(disk_full);
}

void log_close() {
  if (log_state == 0) return;
  log_flush();
  if (log_state != 0) forget_log();
}

// ALT-L: open a log file, or pause, resume or close the one in use.
namespace {

constexpr uint8_t kNameMax = 63;
constexpr uint8_t kLeft = 1;
constexpr uint8_t kRight = 2;
constexpr uint16_t kNoticePauseMs = 2000;

void open_log() {
  draw_box(5, 10, 70, 13, kAttrDialog);
  put_text_at(10, 10, " Enregistrer la session dans le fichier: ", kAttrHighlight);
  char name[kNameMax + 1] = {};
  if (edit_field(6, 12, name, kAttrDialog, kNameMax, kEditNew) == kKeyEsc || name[0] == '\0')
    return;
  for (char* p = name; *p; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  const int handle = pc::dos_open(name, pc::kDosReadWrite | pc::kDosAppend | pc::kDosCreate);
  if (handle == pc::kDosNoHandle) {
    alarm_beep(2);
    put_text_at(10, 11, " Impossible de l'ouvrir! Appuyez sur une touche ", kAttrHighlight);
    get_key();
    return;
  }
  std::memcpy(log_file_name, name, sizeof name);
  log_handle = handle;
  log_fill = 0;
  log_state = 1;
}

enum class Choice { kNone, kToggle, kClose, kLeave };

Choice choice_of_key(KeyCode key) {
  const bool recording = log_state == 1;
  switch (key) {
    case 'p':
    case 'P':
      return recording ? Choice::kToggle : Choice::kNone;
    case 'a':
    case 'A':
    case 'u':
    case 'U':
      return recording ? Choice::kNone : Choice::kToggle;
    case 'c':
    case 'C':
    case 'f':
    case 'F':
      return Choice::kClose;
    case kKeyEsc:
      return Choice::kLeave;
    default:
      return Choice::kNone;
  }
}

void wait_release(uint8_t button) {
  while (mouse_button_down(button)) pc::wait_for_event(pc::kForever);
}

Choice choice_of_mouse() {
  if (!mouse_in_use) return Choice::kNone;
  if (mouse_button_down(kRight)) {
    wait_release(kRight);
    return Choice::kLeave;
  }
  if (!mouse_button_down(kLeft)) return Choice::kNone;
  wait_release(kLeft);
  const uint8_t col = mouse_col();
  const uint8_t row = mouse_row();
  if (row < 13 || row > 15) return Choice::kNone;
  if (col >= 9 && col <= 17) return Choice::kToggle;
  if (col >= 19 && col <= 27) return Choice::kClose;
  return Choice::kNone;
}

void draw_button(uint8_t col, const char* label, uint8_t hot_col, const char* hot) {
  for (uint8_t row = 13; row <= 15; ++row) put_text_at(col, row, "         ", kAttrHighlight);
  put_text_at(col, 14, label, kAttrHighlight);
  if (screen_state.colour_active) put_text_at(hot_col, 14, hot, 0x74);
}

void change_log() {
  draw_box(5, 10, 31, 17, kAttrDialog);
  put_text_at(10, 10, " Fichier Log: ", kAttrHighlight);
  put_text_at(6, 11, log_file_name, kAttrDialog);
  put_text_at(6, 16, "ESC sort sans changement", kAttrDialog);
  const bool recording = log_state == 1;
  draw_button(9, recording ? "  PAUSE  " : "  ACTIVE ", 11, recording ? "P" : "A");
  draw_button(19, "  FERME  ", 21, "F");
  if (mouse_in_use) mouse_move_to(18, 12);
  for (;;) {
    Choice choice = choice_of_mouse();
    if (choice == Choice::kNone && key_waiting()) choice = choice_of_key(get_key());
    switch (choice) {
      case Choice::kToggle:
        log_state = recording ? 2 : 1;
        return;
      case Choice::kClose:
        log_close();
        return;
      case Choice::kLeave:
        return;
      case Choice::kNone:
        if (!key_waiting()) pc::wait_for_event(pc::kForever);
        break;
    }
  }
}

}  // namespace

void show_log_write_failure(bool disk_full) {
  // Inside a dialog the screen is already saved, and its own restore
  // takes the notice away.
  const bool own_screen = !screen_state.screen_saved;
  if (own_screen) save_screen();
  draw_box(5, 10, 70, 12, kAttrDialog);
  put_text_at(10, 10, " Fichier Log: ", kAttrHighlight);
  put_text_at(7, 11,
              disk_full ? "Impossible d'écrire le log (disque plein) : il est fermé !"_cp437
                        : "Impossible d'écrire le log : il est fermé !"_cp437,
              kAttrDialog);
  alarm_beep(2);
  delay_ms(kNoticePauseMs);
  if (own_screen) restore_screen();
  redraw_status_line();
}

void log_dialog() {
  save_screen();
  if (log_state == 0)
    open_log();
  else
    change_log();
  restore_screen();
}
