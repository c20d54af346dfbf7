// screen/ at a glance: the text screen and the mouse on it. Each line is a
// module's header. Code includes the module it uses, not this list; the
// include check (tests/layers) fails when a header of screen/ is missing
// here.
#pragma once

// The text screen
#include "screen/cells.h"   // cell addressing and attribute rules
#include "screen/screen.h"  // screen record, text and boxes, saved screen, row modes, bells

// The mouse
#include "screen/mouse.h"        // driver calls in cells, pointer, marked block, buttons
#include "screen/mouse_hooks.h"  // what the screen needs of the mouse, one hook each

// Links
#include "screen/screen_links.h"  // what the mouse does beyond the screen
