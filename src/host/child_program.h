// The command interpreter run as a child of the program: the host
// terminal handed to it (its own process group in the foreground), the
// event loop kept turning meanwhile so that the serial lines go on filling
// the emulated rings, and the terminal taken back when it ends.
#pragma once
#include <string>

#include "pc/dos_program.h"

namespace host {

class EventLoop;
class TerminalFrontend;

// The host program for an interpreter named in DOS terms: an executable
// path or a name on PATH as it is; anything else (COMMAND.COM) is the
// user's SHELL, else /bin/sh.
std::string host_interpreter(const char* interpreter);

// Makes pc::dos_run_interpreter and pc::dos_exec_program run real
// children on `loop`; `frontend` (may be null) is the terminal handed over
// while they run.
void install_child_runner(EventLoop& loop, TerminalFrontend* frontend);

}  // namespace host
