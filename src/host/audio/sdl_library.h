// The few SDL2 audio calls the speaker uses, taken from the shared library
// when the first sound is played: a session that never sounds neither
// loads SDL nor the sound libraries it pulls in.
#pragma once
#ifdef ZOKA_HAVE_SDL2
#include <SDL.h>

namespace host::audio {

struct SdlLibrary {
  int (*InitSubSystem)(Uint32 flags);
  void (*QuitSubSystem)(Uint32 flags);
  SDL_bool (*SetHint)(const char* name, const char* value);
  SDL_AudioDeviceID (*OpenAudioDevice)(const char* device, int iscapture,
                                       const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                       int allowed_changes);
  void (*PauseAudioDevice)(SDL_AudioDeviceID device, int pause_on);
  void (*CloseAudioDevice)(SDL_AudioDeviceID device);
  void (*TLSCleanup)();
};

// Loaded once, on the first call; nullptr when the library or one of its
// calls is missing (the program then stays silent).
const SdlLibrary* sdl_library();

}  // namespace host::audio
#endif
