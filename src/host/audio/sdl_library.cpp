/*
 * Loads SDL2 at run time and hands out a table of its audio calls. The first sdl_library call runs
 * load under a once flag and keeps the result, so a failed load is not tried again.
 * sdl_library_was_loaded reads a separate atomic flag and does not trigger a load itself.
 */
#include "host/audio/sdl_library.h"

#ifdef ZOKA_HAVE_SDL2
#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace host::audio {
namespace {

std::atomic<bool> g_loaded{false};

template <typename Function>
bool take(void* library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  return slot != nullptr;
}

const SdlLibrary* load() {
  static SdlLibrary calls{};
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  // Set before the symbols are looked up: an incomplete library still counts as loaded, since it
  // stays in the process.
  g_loaded = true;
  const bool complete = take(library, "SDL_InitSubSystem", calls.InitSubSystem) &&
                        take(library, "SDL_QuitSubSystem", calls.QuitSubSystem) &&
                        take(library, "SDL_SetHint", calls.SetHint) &&
                        take(library, "SDL_OpenAudioDevice", calls.OpenAudioDevice) &&
                        take(library, "SDL_PauseAudioDevice", calls.PauseAudioDevice) &&
                        take(library, "SDL_CloseAudioDevice", calls.CloseAudioDevice) &&
                        take(library, "SDL_TLSCleanup", calls.TLSCleanup);
  // Kept loaded even when incomplete: its threads may not be unloaded.
  return complete ? &calls : nullptr;
}

}  // namespace

const SdlLibrary* sdl_library() {
  static std::once_flag once;
  static const SdlLibrary* calls = nullptr;
  std::call_once(once, [] { calls = load(); });
  return calls;
}

bool sdl_library_was_loaded() {
  return g_loaded;
}

}  // namespace host::audio
#endif
