// The points where the host plugs into the emulated PC, each a registration
// the host makes at start: the printer behind the DOS printer handle
// (printer.h), the clipboard's writer (clipboard.h), the terminal type a
// server is told (host_window.h), the runner of DOS child programs
// (dos_program.h) and the switch of the session recording
// (session_recording.h).
#include "pc/clipboard.h"
#include "pc/dos_program.h"
#include "pc/host_window.h"
#include "pc/printer.h"
#include "pc/session_recording.h"

namespace pc {
namespace {

PrinterDevice* g_printer = nullptr;
void (*clipboard_writer)(std::string_view) = nullptr;
const char* (*type_source)() = nullptr;
ChildRunner g_runner = nullptr;
RecordingSwitch recording_switch = nullptr;

}  // namespace

void set_printer(PrinterDevice* printer) {
  g_printer = printer;
}

PrinterDevice* printer() {
  return g_printer;
}

void offer_to_clipboard(std::string_view cp437_text) {
  if (clipboard_writer) clipboard_writer(cp437_text);
}

void set_clipboard_writer(void (*writer)(std::string_view cp437_text)) {
  clipboard_writer = writer;
}

const char* server_terminal_type() {
  return type_source ? type_source() : "ANSI";
}

void set_server_terminal_type(const char* (*type)()) {
  type_source = type;
}

void set_child_runner(ChildRunner runner) {
  g_runner = runner;
}

ChildRun dos_run_interpreter(const char* interpreter, const char* command, const char* notice,
                             const char* wait_prompt) {
  if (g_runner == nullptr) return {};
  return g_runner(interpreter, command, notice, wait_prompt);
}

void set_recording_switch(RecordingSwitch new_switch) {
  recording_switch = new_switch;
}

RecordingChange switch_session_recording() {
  if (recording_switch == nullptr) return {};
  return recording_switch();
}

}  // namespace pc
