// ALT-J: one command, or the command interpreter itself, run while the
// line stays open and its interrupt-driven rings keep filling.
#include "desk/dos_shell.h"

#include <string>

#include "base/session.h"
#include "capture/capture_links.h"
#include "desk/desk_links.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/dos_program.h"
#include "pc/machine.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kCommandMax = 63;
constexpr const char* kWaitPrompt = "Zoka:Appui Touche";
constexpr const char* kInterpreterNotice = "--- Tapez EXIT pour revenir à ZOKA ---\n"_cp437;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string prompt_text() {
  std::string cwd = pc::dos_current_dir();
  return std::string("Système: "_cp437) + cwd + ">";
}

}  // namespace

ShellCommand parse_shell_command(const char* typed) {
  ShellCommand parsed;
  parsed.text = trimmed(typed != nullptr ? typed : "");
  const size_t n = parsed.text.size();
  if (n > 0 && parsed.text[n - 1] == '*' && (n < 2 || parsed.text[n - 2] != '.')) {
    parsed.wait = true;
    parsed.text = trimmed(parsed.text.substr(0, n - 1));
  }
  return parsed;
}

void dos_shell() {
  ScreenState& s = screen_state;
  const uint8_t attr = s.colour_active && !capture_in_videotex() ? kAttrDialog : kAttrHighlight;
  const uint8_t saved_text_attr = s.text_attr;
  const uint8_t saved_max_row = s.max_row;
  save_screen();
  mouse_hide();
  goto_xy(s.window_left, s.max_row);
  erase_to_eol(attr);
  const std::string prompt = prompt_text();
  const int prompt_end = put_text_at(s.window_left, s.max_row, prompt.c_str(), attr);
  char typed[kCommandMax + 1] = {};
  const uint8_t field_col = static_cast<uint8_t>(prompt_end <= s.max_col ? prompt_end : s.max_col);
  if (edit_field(field_col, s.max_row, typed, attr, kCommandMax, kEditNew) == kKeyEsc ||
      typed[0] == '\0') {
    restore_screen();
    if (mouse_in_use) mouse_show();
    return;
  }
  ShellCommand command = parse_shell_command(typed);

  set_lines_code(s.start_lines);
  clear_screen(kAttrPlain);
  goto_xy(0, 0);
  if (desk_links.remove_hooks) desk_links.remove_hooks();

  const bool interactive = command.text.empty() || command.text == "*";
  if (interactive) command.wait = false;
  const pc::ChildRun run = pc::dos_run_interpreter(
      shell_path, interactive ? nullptr : command.text.c_str(),
      interactive ? kInterpreterNotice : nullptr, command.wait ? kWaitPrompt : nullptr);
  if (command.wait && !run.prompt_shown) {
    put_text_at(static_cast<uint8_t>(s.max_col - 20), s.max_row, kWaitPrompt, 0x8F);
    get_key();
  }

  if (desk_links.reinstall_hooks) desk_links.reinstall_hooks();
  set_lines_code(lines_code_of_max_row(saved_max_row));
  s.text_attr = saved_text_attr;
  restore_screen();
  if (mouse_in_use && mouse_reset()) mouse_init();
}
