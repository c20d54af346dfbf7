#include "pc/dos.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/local_clock.h"
#include "pc/machine.h"

namespace pc {
namespace {

void write_to_host_stdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

struct DosState {
  void (*stdout_writer)(const char*) = write_to_host_stdout;
  std::vector<void (*)()> exit_handlers;
};

DosState& dos() {
  static DosState state;
  return state;
}

}  // namespace

uint8_t dos_major_version() {
  return 6;
}

const char* dos_getenv(const char* name) {
  return name != nullptr ? std::getenv(name) : nullptr;
}

void dos_write_stdout(const char* text) {
  if (text != nullptr) dos().stdout_writer(text);
}

void set_stdout_writer(void (*writer)(const char* text)) {
  dos().stdout_writer = writer != nullptr ? writer : write_to_host_stdout;
}

void (*stdout_writer())(const char* text) {
  return dos().stdout_writer;
}

void dos_atexit(void (*handler)()) {
  if (handler != nullptr) dos().exit_handlers.push_back(handler);
}

// Each handler runs once, even when one of them ends the program again.
void dos_run_exit_handlers() {
  auto& handlers = dos().exit_handlers;
  while (!handlers.empty()) {
    void (*handler)() = handlers.back();
    handlers.pop_back();
    handler();
  }
}

DosDate dos_get_date() {
  const std::time_t wall = local_clock_at(now_us()).wall;
  std::tm parts{};
  localtime_r(&wall, &parts);
  return {static_cast<uint16_t>(parts.tm_year + 1900), static_cast<uint8_t>(parts.tm_mon + 1),
          static_cast<uint8_t>(parts.tm_mday), static_cast<uint8_t>(parts.tm_wday)};
}

DosTime dos_get_time() {
  const uint64_t us = local_clock_at(now_us()).us_since_midnight;
  const uint64_t seconds = us / 1000000;
  return {static_cast<uint8_t>(seconds / 3600), static_cast<uint8_t>(seconds / 60 % 60),
          static_cast<uint8_t>(seconds % 60), static_cast<uint8_t>(us % 1000000 / 10000)};
}

}  // namespace pc
