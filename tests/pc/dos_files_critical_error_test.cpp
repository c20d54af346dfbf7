// A device error on the host (input/output error, device gone) runs the
// critical-error handler on int 24h, as DOS does, and the call fails; a
// refusal (no such file) only gives its error code.
#include <pty.h>
#include <unistd.h>

#include "dos_files_fixture.h"
#include "pc/cpu.h"
#include "pc/dos_files.h"

using namespace pc;

namespace {

int g_handler_calls = 0;
void counting_handler() {
  ++g_handler_calls;
}

TEST_F(DosFilesTest, ADeviceErrorRunsTheCriticalErrorHandlerAndFails) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);
  ASSERT_EQ(symlink(name, host("line").c_str()), 0);
  g_handler_calls = 0;
  const InterruptHandler saved = get_vector(kCriticalErrorVector);
  set_vector(kCriticalErrorVector, counting_handler);

  const int handle = dos_open("C:\\LINE", kDosReadWrite);
  ASSERT_NE(handle, kDosNoHandle);
  close(master);  // the device goes away: writes now fail with EIO
  EXPECT_EQ(dos_write(handle, "x", 1), -1);
  EXPECT_EQ(g_handler_calls, 1);
  EXPECT_EQ(dos_last_error(), kDosErrFailOnCriticalError);
  dos_close(handle);

  EXPECT_EQ(dos_open("C:\\ABSENT", kDosRead), kDosNoHandle);
  EXPECT_EQ(dos_last_error(), kDosErrFileNotFound);
  EXPECT_EQ(g_handler_calls, 1) << "a missing file is no device error";
  set_vector(kCriticalErrorVector, saved);
}

}  // namespace
