#include "app/executable_path.h"

#include <limits.h>
#include <unistd.h>

std::string executable_path(const char* first_word) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return first_word ? first_word : "";
  path[length] = 0;
  return path;
}
