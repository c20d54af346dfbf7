// serial/ at a glance: the line port, the modems and the dialing. Each line
// is a module's header. Code includes the module it uses, not this list;
// the include check (tests/layers) fails when a header of serial/ is
// missing here.
#pragma once

// The line port
#include "serial/line_question_dialog.h"  // the window answering a line's question
#include "serial/line_settings.h"         // active line settings, configured texts sent
#include "serial/port_driver.h"           // interrupt-driven COM1..COM4 driver, the wire behind
#include "serial/port_lines_internal.h"   // the driver's IRQ lines and port states

// Modems
#include "serial/kxtel_card.h"     // the KxTel V23 modem card
#include "serial/minitel_modem.h"  // a Minitel used as the modem
#include "serial/modem_control.h"  // modem control, V23 switching, hang-up

// Dialing
#include "serial/companion_block.h"    // the block handed to the companion dialer
#include "serial/companion_module.h"   // the companion dialer module run on ALT-D
#include "serial/dialing_directory.h"  // a number dialled by hand, Hayes redial
#include "serial/directory_call.h"     // calling a directory entry

// Links
#include "serial/serial_links.h"  // what serial/ needs of the layers above it
