// DOS child programs: the command interpreter run for one command or on
// its own. The host runs the child with the terminal handed to it; the
// emulated PC keeps serving its interrupts (the serial lines fill their
// rings) until the child has ended.
#pragma once

namespace pc {

struct ChildRun {
  bool started = false;  // false: the interpreter could not be run
  int status = -1;       // its exit status when it ran
  // The host showed the wait prompt itself, over the child's output, and
  // took the key.
  bool prompt_shown = false;
};

// `command` nullptr: the interpreter alone. `notice` (code page 437) is
// shown before the child starts, where its output goes. `wait_prompt`
// non-null: a key
// is waited for before the program takes the terminal back, when the host
// shows the child's output apart from the emulated screen.
using ChildRunner = ChildRun (*)(const char* interpreter, const char* command, const char* notice,
                                 const char* wait_prompt);
void set_child_runner(ChildRunner runner);

ChildRun dos_run_interpreter(const char* interpreter, const char* command, const char* notice,
                             const char* wait_prompt);

}  // namespace pc
