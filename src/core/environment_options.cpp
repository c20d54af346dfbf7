#include "core/environment_options.h"

#include <cstring>
#include <string>

#include "base/session.h"
#include "pc/dos_files.h"
#include "screen/screen.h"
#include "sound/music.h"

void apply_zoka_options(const char* value) {
  if (!value) return;
  std::string upper(value);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper.find("MONO") != std::string::npos) screen_state.colour_active = 0;
  if (upper.find("MUET") != std::string::npos) sound_effects_active = 0;
  if (upper.find("NOMUSIC") != std::string::npos) ansi_music_active = 0;
}

void set_shell_path(const char* comspec) {
  if (comspec && *comspec && std::strlen(comspec) < sizeof shell_path)
    std::strcpy(shell_path, comspec);
  else
    std::strcpy(shell_path, "COMMAND.COM");
}

// Where the program lives.
namespace {
constexpr const char* kCompanionName = "ZOKA.DIA";
}

bool set_program_paths(const char* first_word) {
  program_path[0] = program_dir[0] = 0;
  if (!first_word || std::strlen(first_word) >= sizeof program_path) return false;
  std::strcpy(program_path, first_word);
  std::strcpy(program_dir, program_path);
  size_t length = std::strlen(program_dir);
  while (length > 0) {
    const char last = program_dir[length - 1];
    if (last == '\\' || last == ':' || last == '/') break;
    program_dir[--length] = 0;
  }
  return true;
}

void find_companion_module() {
  companion_path[0] = 0;
  if (std::strlen(program_dir) + std::strlen(kCompanionName) >= sizeof companion_path) return;
  std::strcpy(companion_path, program_dir);
  std::strcat(companion_path, kCompanionName);
  if (!pc::dos_file_exists(companion_path)) companion_path[0] = 0;
}
