// Running a program file as a child (DOS EXEC) and memory that the child
// can read and write. The child inherits the standard descriptors (the
// terminal) and the shared memory's descriptor; the program waits for it.
// A host that draws the screen on the terminal hands the terminal over
// through its own runner (set_program_runner). Also the command
// interpreter run as a child (below).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct ProgramRun {
  bool started = false;  // false: the program could not be run
  int status = -1;       // its exit status when it ran
};

// `args` are the child's arguments after argument 0, which is `path`;
// `shared_fd` (or -1) is a descriptor the child must inherit, such as a
// SharedMemory's, when the runner closes the program's others.
using ProgramRunner = ProgramRun (*)(const char* path, const std::vector<std::string>& args,
                                     int shared_fd);
void set_program_runner(ProgramRunner runner);

ProgramRun dos_exec_program(const char* path, const std::vector<std::string>& args,
                            int shared_fd = -1);

// The runner used when the host sets none: spawn, then wait.
ProgramRun spawn_and_wait(const char* path, const std::vector<std::string>& args);

// Memory shared with a child: an anonymous file mapped here, its
// descriptor inherited by the children started while it lives. The child
// maps the descriptor it is given (see docs/companion-module.md).
class SharedMemory {
 public:
  explicit SharedMemory(size_t size);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  bool ok() const { return data_ != nullptr; }
  int fd() const { return fd_; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// DOS child programs: the command interpreter run for one command or on
// its own. The host runs the child with the terminal handed to it; the
// emulated PC keeps serving its interrupts (the serial lines fill their
// rings) until the child has ended.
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
