// Kept apart: the kernel's termios2 headers clash with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace host {

bool set_tty_custom_speed(int fd, unsigned baud) {
  struct termios2 settings {};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_ispeed = baud;
  settings.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace host
