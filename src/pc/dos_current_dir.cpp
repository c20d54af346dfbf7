// The current folder as the program shows it.
#include <unistd.h>

#include <climits>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

std::string dos_current_dir() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return "?";
  return utf8_to_cp437(path);
}

}  // namespace pc
