// DOS file handles over host file descriptors: open modes with their DOS
// meaning, read, write, seek, size, and the date and time words of a file
// (and their host time stamps).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

// Handles 0..4 are DOS's standard devices; files get 5 and up. The table
// is as small as DOS's own, so a handle leak shows up as an error.
constexpr int kFirstHandle = 5;
constexpr int kMaxOpenFiles = 40;
int open_fds[kMaxOpenFiles] = {};
bool table_ready = false;

void prepare_table() {
  if (table_ready) return;
  for (int& fd : open_fds) fd = -1;
  table_ready = true;
}

int fd_of(int handle) {
  prepare_table();
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= kMaxOpenFiles || open_fds[index] < 0) {
    set_dos_error(kDosErrInvalidHandle);
    return -1;
  }
  return open_fds[index];
}

int host_flags(unsigned mode) {
  int flags = O_CLOEXEC;
  switch (mode & 0x3) {
    case kDosWrite:
      flags |= O_WRONLY;
      break;
    case kDosReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  if (mode & kDosAppend) flags |= O_APPEND;
  if (mode & kDosCreate) flags |= O_CREAT;
  if (mode & kDosTruncate) flags |= O_TRUNC;
  if ((mode & kDosExclusive) && (mode & kDosCreate)) flags |= O_EXCL;
  return flags;
}

}  // namespace

namespace {

int free_slot() {
  prepare_table();
  int index = 0;
  while (index < kMaxOpenFiles && open_fds[index] >= 0) ++index;
  if (index == kMaxOpenFiles) {
    set_dos_error(kDosErrTooManyOpenFiles);
    return -1;
  }
  return index;
}

}  // namespace

int adopt_host_fd(int fd) {
  const int index = free_slot();
  if (index < 0) {
    ::close(fd);
    return kDosNoHandle;
  }
  open_fds[index] = fd;
  return index + kFirstHandle;
}

int dos_open(const char* dos_path, unsigned mode) {
  const int index = free_slot();
  if (index < 0) return kDosNoHandle;
  std::string host;
  if (!dos_host_path(dos_path, host)) return kDosNoHandle;
  const int fd = ::open(host.c_str(), host_flags(mode), 0666);
  if (fd < 0) {
    fail_from_errno(errno);
    return kDosNoHandle;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    set_dos_error(kDosErrAccessDenied);
    return kDosNoHandle;
  }
  open_fds[index] = fd;
  return index + kFirstHandle;
}

bool dos_close(int handle) {
  const int fd = fd_of(handle);
  if (fd < 0) return false;
  open_fds[handle - kFirstHandle] = -1;
  if (::close(fd) != 0) return fail_from_errno(errno);
  return true;
}

int32_t dos_read(int handle, void* buffer, uint32_t count) {
  const int fd = fd_of(handle);
  if (fd < 0) return -1;
  if (count > INT32_MAX) count = INT32_MAX;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_from_errno(errno);
      return done > 0 ? static_cast<int32_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

int32_t dos_write(int handle, const void* bytes, uint32_t count) {
  const int fd = fd_of(handle);
  if (fd < 0) return -1;
  if (count > INT32_MAX) count = INT32_MAX;
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail_from_errno(n < 0 ? errno : ENOSPC);
      return done > 0 ? static_cast<int32_t>(done) : -1;
    }
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

int64_t dos_seek(int handle, int64_t offset, int whence) {
  const int fd = fd_of(handle);
  if (fd < 0) return -1;
  const int host_whence = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), host_whence);
  if (at < 0) {
    fail_from_errno(errno);
    return -1;
  }
  return at;
}

int64_t dos_file_size(int handle) {
  const int fd = fd_of(handle);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    fail_from_errno(errno);
    return -1;
  }
  return st.st_size;
}

bool dos_get_file_time(int handle, DosFileTime& stamp) {
  const int fd = fd_of(handle);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) return fail_from_errno(errno);
  stamp = dos_file_time_from_unix(st.st_mtime);
  return true;
}

bool dos_set_file_time(int handle, const DosFileTime& stamp) {
  const int fd = fd_of(handle);
  if (fd < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = dos_file_time_to_unix(stamp);
  times[1].tv_nsec = 0;
  if (futimens(fd, times) != 0) return fail_from_errno(errno);
  return true;
}

// DOS file date and time words and host time stamps (local time).
DosFileTime dos_file_time_from_unix(std::time_t seconds) {
  std::tm t{};
  if (!localtime_r(&seconds, &t) || t.tm_year < 80) {
    return DosFileTime{static_cast<uint16_t>((1 << 5) | 1), 0};  // 1 January 1980
  }
  if (t.tm_year > 80 + 127) {
    return DosFileTime{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                       static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosFileTime stamp;
  stamp.date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  stamp.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return stamp;
}

std::time_t dos_file_time_to_unix(const DosFileTime& stamp) {
  std::tm t{};
  t.tm_year = 80 + (stamp.date >> 9);
  const int month = (stamp.date >> 5) & 0x0F;
  const int day = stamp.date & 0x1F;
  t.tm_mon = (month >= 1 && month <= 12 ? month : 1) - 1;
  t.tm_mday = day >= 1 ? day : 1;
  t.tm_hour = stamp.time >> 11;
  t.tm_min = (stamp.time >> 5) & 0x3F;
  t.tm_sec = (stamp.time & 0x1F) * 2;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

}  // namespace pc
