// DOS standard output once a front-end has taken the screen: written on
// the emulated screen through the BIOS teletype.
#pragma once

namespace host {

// For pc::set_stdout_writer. Text mode turns LF into CR LF, as the C
// library of a DOS program did.
void teletype_stdout_writer(const char* text);

}  // namespace host
