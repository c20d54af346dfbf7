// Helpers shared by the DOS file services: the error code, the text
// conversion between CP437 names and UTF-8 host names, name folding.
#pragma once
#include <string>

namespace pc {

void set_dos_error(int code);
// Sets the DOS error that matches the host's errno; returns false.
bool fail_from_errno(int host_errno);

std::string cp437_to_utf8(const std::string& cp437);
std::string utf8_to_cp437(const std::string& utf8);

// Upper case as DOS folds file names (ASCII and the CP437 accented pairs).
unsigned char dos_fold(unsigned char c);

}  // namespace pc
