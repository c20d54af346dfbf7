#include "host/line/tty_termios.h"

#include <termios.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "host/system_error_text.h"

namespace host {

namespace {

struct SpeedEntry {
  unsigned baud;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},      {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},    {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},  {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}};

bool standard_speed(unsigned baud, speed_t* code) {
  for (const auto& entry : kSpeeds) {
    if (entry.baud == baud) {
      *code = entry.code;
      return true;
    }
  }
  return false;
}

std::string failure(const char* what) {
  return std::string(what) + " : " + system_error_text(errno);
}

}  // namespace

std::string make_tty_raw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return failure("ce n'est pas un port série");
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~(HUPCL | CRTSCTS);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | IGNBRK | BRKINT | ISTRIP);
  // A byte with an error comes marked (the byte is kept, as the UART keeps
  // it), a break as a marked NUL; a real FF comes doubled.
  settings.c_iflag |= PARMRK;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return failure("le mode brut est refusé");
  return "";
}

std::string apply_tty_format(int fd, const pc::LineFormat& format) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return failure("les réglages de la ligne sont illisibles");
  settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  // Parity is checked (and errors marked) only when the line has it.
  settings.c_iflag &= ~INPCK;
  if (format.parity != 0) settings.c_iflag |= INPCK;
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  const unsigned bits = format.data_bits < 5 ? 5 : format.data_bits > 8 ? 8 : format.data_bits;
  settings.c_cflag |= kSizes[bits - 5];
  if (format.stop_bits >= 2) settings.c_cflag |= CSTOPB;
  switch (format.parity) {
    case 1:
      settings.c_cflag |= PARENB | PARODD;
      break;
    case 2:
      settings.c_cflag |= PARENB;
      break;
    case 3:
      settings.c_cflag |= PARENB | CMSPAR | PARODD;
      break;  // mark
    case 4:
      settings.c_cflag |= PARENB | CMSPAR;
      break;  // space
    default:
      break;
  }
  speed_t code = B0;
  const bool standard = standard_speed(format.baud, &code);
  if (standard) {
    cfsetispeed(&settings, code);
    cfsetospeed(&settings, code);
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return failure("le format de ligne est refusé");
  if (!standard && !set_tty_custom_speed(fd, format.baud)) {
    return failure(("vitesse de " + std::to_string(format.baud) + " bauds refusée").c_str());
  }
  return "";
}

}  // namespace host
