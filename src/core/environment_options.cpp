#include "core/environment_options.h"

#include <cstring>
#include <string>

#include "base/session.h"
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
