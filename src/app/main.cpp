// The zoka program: the host side is set up here, then start-up runs.
#include "core/startup.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  const int status = zoka_main(argc, argv);
  pc::dos_run_exit_handlers();
  return status;
}
