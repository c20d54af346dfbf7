// config/ at a glance: the settings record, its load and save, and the
// configuration screens. Each line is a module's header. Code includes the
// module it uses, not this list; the include check (tests/layers) fails
// when a header of config/ is missing here.
#pragma once

// The settings record
#include "config/config_block.h"        // its byte layout, the record in memory
#include "config/config_samples.h"      // the sample directory, macros, mouse commands
#include "config/config_store.h"        // load at start, save, the closing screen block
#include "config/config_text.h"         // a text into a fixed slot
#include "config/program_image.h"       // the image appended to the executable
#include "config/speed_field.h"         // the 16-bit speed fields
#include "config/user_settings_file.h"  // one user's own copy of the record

// The configuration screens
#include "config/config_screen.h"         // ALT-S, the preferences, the port addresses
#include "config/directory_editor.h"      // the dialing directory's entries
#include "config/macro_editor.h"          // ALT-M
#include "config/mouse_command_editor.h"  // the user's mouse commands
#include "config/pulse_settings.h"        // the pulse-dialing timings
#include "config/table_editor_text.h"     // drawing helpers of the editors
#include "config/value_lists.h"           // the values SPACE cycles through
