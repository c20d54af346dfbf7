// A copy of the built program in a scratch folder of its own, its settings
// record changed first, for end-to-end tests that need other settings or
// files beside the program (a phonebook, a companion module).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "config/config_block.h"

namespace zoka_test {

class ProgramCopy {
 public:
  explicit ProgramCopy(const std::function<void(ConfigBlock&)>& edit);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
  bool ok_ = false;
};

// A directory entry at 2400 bauds 8N1 with that emulation (0 TTY, 1 ANSI,
// 2 Videotex, 3 QNX).
void set_directory_entry(ConfigBlock& block, int index, const char* name, const char* number,
                         uint8_t terminal);

}  // namespace zoka_test
