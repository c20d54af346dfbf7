#include "host/terminal/cast_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "host/system_error_text.h"

namespace host {
namespace {

constexpr int kMaxNumber = 999;

// `wanted` with `-number` before its extension (the extension of the last
// path component only).
std::string numbered(const std::string& wanted, int number) {
  const size_t slash = wanted.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = wanted.rfind('.');
  if (dot == std::string::npos || dot <= name_start) dot = wanted.size();
  return wanted.substr(0, dot) + "-" + std::to_string(number) + wanted.substr(dot);
}

}  // namespace

std::string cast_path_from_environment() {
  const char* value = std::getenv("ZOKA_CAST");
  return value ? value : "";
}

std::string cast_file_name(std::time_t start) {
  struct tm local {};
  localtime_r(&start, &local);
  char name[64];
  std::strftime(name, sizeof name, "zoka-%Y%m%d-%H%M%S.cast", &local);
  return name;
}

int create_cast_file(const std::string& wanted, std::string& path, std::string& error) {
  if (wanted.empty()) {
    error = "nom de fichier vide";
    return -1;
  }
  for (int number = 0; number <= kMaxNumber; ++number) {
    const std::string candidate = number == 0 ? wanted : numbered(wanted, number);
    // O_EXCL never opens what exists, links included.
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) {
      error = candidate + " : " + system_error_text(errno);
      return -1;
    }
  }
  error = wanted + " : tous les noms numérotés sont pris";
  return -1;
}

}  // namespace host
