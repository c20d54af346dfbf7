/*
 * Runs child programs through a replaceable runner held in one global pointer, and gives them
 * memory backed by an anonymous file. An exec request goes to the registered runner, or else
 * spawns the child directly and blocks until it ends. A SharedMemory must exist before the child
 * starts, since its descriptor passes by inheritance.
 */
#include "pc/dos_program.h"

#include <errno.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pc {

namespace {

ProgramRunner g_runner = nullptr;

}  // namespace

void set_program_runner(ProgramRunner runner) {
  g_runner = runner;
}

ProgramRun dos_exec_program(const char* path, const std::vector<std::string>& args, int shared_fd) {
  // The default spawn needs no shared_fd: it closes no descriptors itself, so one without
  // close-on-exec reaches the child anyway.
  return g_runner ? g_runner(path, args, shared_fd) : spawn_and_wait(path, args);
}

ProgramRun spawn_and_wait(const char* path, const std::vector<std::string>& args) {
  ProgramRun run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return run;
  }
  run.started = true;
  // A child ended by a signal still counts as started, with status -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

SharedMemory::SharedMemory(size_t size) {
  // No close-on-exec: the children started meanwhile inherit it.
  fd_ = memfd_create("zoka-shared", 0);
  if (fd_ < 0) return;
  // A failure from here on leaves data_ null, so ok() is false, while the destructor still closes
  // fd_.
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (mapped == MAP_FAILED) return;
  data_ = static_cast<uint8_t*>(mapped);
  size_ = size;
}

SharedMemory::~SharedMemory() {
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
}

}  // namespace pc
