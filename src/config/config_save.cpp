// Writing the settings record back into the executable, and the notice
// shown when it could not be written.
#include <cstring>
#include <string>

#include "base/session.h"
#include "config/config_block.h"
#include "config/config_store.h"
#include "config/program_image.h"
#include "config/user_settings_file.h"
#include "input/keyboard.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "screen/screen.h"

namespace {

void show_writing_box() {
  const uint8_t attr = screen_state.colour_active ? 0x4E : 0x70;
  draw_box(20, 10, 35, 16, attr);
  put_text_at(22, 12, "  ECRITURE   ", attr);
  put_text_at(22, 13, "   DE  LA    ", attr);
  put_text_at(22, 14, "CONFIGURATION", attr);
}

// Where the record lies in the executable as it is on the disk now.
bool find_record(uint64_t& offset) {
  const int handle = pc::dos_open(program_path, pc::kDosRead);
  if (handle == pc::kDosNoHandle) return false;
  const auto layout = read_image_layout(handle);
  pc::dos_close(handle);
  if (!layout) return false;
  offset = layout->record_offset;
  return true;
}

}  // namespace

bool save_config() {
  if (!config_dirty) return true;
  show_writing_box();
  // A whole new copy renamed over the old one, with its date kept.
  uint64_t offset = 0;
  const bool in_program = !settings_in_user_file && find_record(offset) &&
                          pc::dos_rewrite_file_range(program_path, offset, &config, sizeof config);
  // A program the user cannot write keeps the user's settings in a file of
  // their own, which is read first from then on.
  if (!in_program) {
    if (!write_user_settings(config)) return false;
    settings_in_user_file = true;
  }
  config_dirty = false;
  return true;
}

// The notice shown when the settings could not be written.
namespace {

constexpr uint8_t kAttr = 0x70;
// Columns 31 to 69, inside the frame.
constexpr size_t kPathWidth = 39;

// The end of a path says most about it: a long one keeps its tail.
std::string path_that_fits(const char* path) {
  const size_t length = std::strlen(path);
  if (length <= kPathWidth) return path;
  return "..." + std::string(path + length - (kPathWidth - 3));
}

}  // namespace

void show_config_write_error() {
  draw_box(30, 10, 70, 20, kAttr);
  put_text_at(31, 11, path_that_fits(program_path).c_str(), kAttr);
  put_text_at(32, 13, "  ATTENTION ! IMPOSSIBLE d'ECRIRE", kAttr);
  put_text_at(32, 14, "         LA CONFIGURATION !", kAttr);
  put_text_at(32, 16, "Vérifiez l'accessibilité en écriture"_cp437, kAttr);
  put_text_at(32, 17, "ou l'intégrité du fichier ci-dessus."_cp437, kAttr);
  put_text_at(32, 19, "Appuyez sur une touche...", kAttr);
  alarm_beep(5);
  get_key();
}
