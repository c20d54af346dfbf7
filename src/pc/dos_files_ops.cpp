// Whole-file DOS services: existence, deletion, renaming, folders, the
// current folder, free space, and where the running program lives.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

// The nearest existing folder of a host path, for free-space questions.
std::string existing_folder(std::string path) {
  struct stat st;
  while (!path.empty()) {
    if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return path;
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    path = slash == 0 ? "/" : path.substr(0, slash);
    if (path == "/") return path;
  }
  return ".";
}

}  // namespace

bool dos_file_exists(const char* dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return fail_from_errno(errno);
  return true;
}

bool dos_get_attributes(const char* dos_path, uint8_t& attributes) {
  attributes = 0;
  std::string host;
  if (!dos_host_path(dos_path, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return fail_from_errno(errno);
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kDosAttrReadOnly;
  return true;
}

bool dos_make_dir(const char* dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, host)) return false;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (mkdir(host.c_str(), 0777) == 0) return true;
  const int error = errno;
  struct stat st;
  if (error == EEXIST && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  return fail_from_errno(error);
}

bool dos_delete(const char* dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    set_dos_error(kDosErrAccessDenied);
    return false;
  }
  if (::unlink(host.c_str()) != 0) return fail_from_errno(errno);
  return true;
}

bool dos_rename(const char* from, const char* to) {
  std::string host_from, host_to;
  if (!dos_host_path(from, host_from) || !dos_host_path(to, host_to)) return false;
  struct stat st;
  if (lstat(host_from.c_str(), &st) != 0) return fail_from_errno(errno);
  // DOS never replaces a file by renaming onto it.
  if (host_from != host_to && lstat(host_to.c_str(), &st) == 0) {
    set_dos_error(kDosErrAccessDenied);
    return false;
  }
  if (::renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return fail_from_errno(errno);
    if (::rename(host_from.c_str(), host_to.c_str()) != 0) return fail_from_errno(errno);
  }
  return true;
}

uint64_t dos_free_bytes(const char* dos_path) {
  std::string host;
  if (!dos_host_path(dos_path, host)) return 0;
  struct statvfs vfs;
  if (statvfs(existing_folder(host).c_str(), &vfs) != 0) {
    fail_from_errno(errno);
    return 0;
  }
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// The current folder as the program shows it.
std::string dos_current_dir() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) return "?";
  return utf8_to_cp437(path);
}

}  // namespace pc
