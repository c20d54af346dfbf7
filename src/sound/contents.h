// sound/ at a glance: the speaker, the window sounds and the music
// language. Each line is a module's header. Code includes the module it
// uses, not this list; the include check (tests/layers) fails when a header
// of sound/ is missing here.
#pragma once

// Sounds and tunes
#include "sound/music.h"        // speaker, window sounds and the tune player
#include "sound/tune_player.h"  // the music language's interpreter, pitch tables

// Links
#include "sound/sound_links.h"  // what sound/ needs of the layers above it
