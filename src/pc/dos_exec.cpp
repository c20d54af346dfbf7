#include "pc/dos_exec.h"

namespace pc {
namespace {

ChildRunner g_runner = nullptr;

}  // namespace

void set_child_runner(ChildRunner runner) {
  g_runner = runner;
}

ChildRun dos_run_interpreter(const char* interpreter, const char* command, const char* notice,
                             const char* wait_prompt) {
  if (g_runner == nullptr) return {};
  return g_runner(interpreter, command, notice, wait_prompt);
}

}  // namespace pc
