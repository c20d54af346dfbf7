// capture/ at a glance: what keeps a copy of the session: the back-log,
// the log file, the memo, the printer copy and the marked block. Each line
// is a module's header. Code includes the module it uses, not this list;
// the include check (tests/layers) fails when a header of capture/ is
// missing here.
#pragma once

// The back-log
#include "capture/backlog.h"         // the ring of everything shown, cut into screen lines
#include "capture/backlog_viewer.h"  // its replay viewer (ALT-U) and save to a file

// Copies kept
#include "capture/log_file.h"      // session log of received bytes, its dialog (ALT-L)
#include "capture/memo.h"          // dated copies of the screen and of blocks in the memo file
#include "capture/screen_print.h"  // the screen to the printer, the part memo and print copy

// The marked block
#include "capture/block_send.h"  // sent as typed lines or kept in the memo

// Links
#include "capture/capture_links.h"  // what capture/ needs of the layers above it
