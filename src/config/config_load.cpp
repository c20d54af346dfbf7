// Loading the settings record at start: the executable's, or the user's
// own file when there is one.
#include <cstring>
#include <string>

#include "base/session.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "config/program_image.h"
#include "config/user_settings_file.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"

namespace {

std::vector<uint8_t> closing_block;

std::string host_name_of_program() {
  std::string host;
  return pc::dos_host_path(program_path, host) ? host : std::string(program_path);
}

// The notice of an unreadable executable, and the line for standard error
// (host text, UTF-8).
ConfigLoadResult unreadable(const std::string& why) {
  put_text_at(10, 10, "ERREUR:Impossible d'accéder au programme ZOKA !..."_cp437, 0x70);
  alarm_beep(5);
  return ConfigLoadResult{false, "zoka: " + host_name_of_program() + ": " + why};
}

}  // namespace

void select_row_mode(uint8_t screen_lines) {
  switch (screen_lines) {
    case 25:
      set_lines_25(false);
      break;
    case 28:
      set_lines_28(false);
      break;
    case 50:
      set_lines_50(false);
      break;
    default:
      break;
  }
}

const std::vector<uint8_t>& loaded_closing_block() {
  return closing_block;
}

ConfigLoadResult load_config() {
  const int handle = pc::dos_open(program_path, pc::kDosRead);
  if (handle == pc::kDosNoHandle) return unreadable("impossible d'ouvrir le fichier du programme");
  const auto layout = read_image_layout(handle);
  if (!layout) {
    pc::dos_close(handle);
    return unreadable(
        "le programme ne contient aucune configuration (zoka-image append FICHIER l'ajoute)");
  }
  ConfigBlock record;
  std::vector<uint8_t> block(layout->closing_length);
  const bool read_ok =
      pc::dos_seek(handle, static_cast<int64_t>(layout->record_offset), 0) >= 0 &&
      pc::dos_read(handle, &record, sizeof record) == static_cast<int32_t>(sizeof record) &&
      pc::dos_seek(handle, static_cast<int64_t>(layout->closing_offset), 0) >= 0 &&
      pc::dos_read(handle, block.data(), layout->closing_length) ==
          static_cast<int32_t>(layout->closing_length);
  pc::dos_close(handle);
  if (!read_ok) return unreadable("la configuration enregistrée est illisible");
  // The user's own record wins when it has this program's layout; the
  // build's time stamp stays the program's.
  ConfigBlock users;
  settings_in_user_file =
      read_user_settings(users) && users.record_version == record.record_version;
  if (settings_in_user_file) {
    users.build_time = record.build_time;
    record = users;
  }
  std::memcpy(&config, &record, sizeof config);
  closing_block = std::move(block);
  return ConfigLoadResult{true, {}};
}
