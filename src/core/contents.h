// core/ at a glance: the program itself, above every other layer: start-up,
// the main loop, the command keys, the program's own screens and the links
// that wire the lower layers to it. Each line is a module's header. Code
// includes the module it uses, not this list; the include check
// (tests/layers) fails when a header of core/ is missing here.
#pragma once

// Start and end
#include "core/aux_terminal.h"         // the auxiliary terminal switch of the command line
#include "core/environment_options.h"  // the ZOKA switches, interpreter, where the program lives
#include "core/exit_dialog.h"          // ALT-X, leaving the program
#include "core/hooks.h"                // the interrupt hooks of start-up
#include "core/layer_links.h"          // every upward link of the program in one place
#include "core/startup.h"              // the program's entry point

// The session
#include "core/commands.h"          // the command keys
#include "core/commands_actions.h"  // command actions of more than one call, the line dialogs
#include "core/line_notice.h"       // the end of a call said in the terminal
#include "core/main_loop.h"         // the main loop with its carrier watch
#include "core/mouse_actions.h"     // the mouse command menu's entries
#include "core/status_line.h"       // the status line, or the Videotex panel

// The program's own screens
#include "core/build_date.h"      // the build date line (Ctrl+ALT-L)
#include "core/closing_screen.h"  // the picture shown when the program ends
#include "core/help_screen.h"     // the help screen (ALT-Z)
#include "core/lzss_pack.h"       // the packer of the screen block
#include "core/start_screen.h"    // the start screen with its greeting box
#include "core/unpack_screen.h"   // the packed screen block of the program image
