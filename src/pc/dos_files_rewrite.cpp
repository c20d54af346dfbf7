// Rewriting part of a file without ever leaving it half written: a full
// copy is made beside it, then renamed over it. This is also the only way
// to change a running executable, which Linux refuses to open for writing.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Copies `source` to `target`, with `count` bytes at `offset` replaced.
bool copy_with_range(int source, int target, uint64_t size, uint64_t offset, const uint8_t* bytes,
                     size_t count) {
  std::vector<uint8_t> chunk(kCopyChunk);
  for (uint64_t at = 0; at < size;) {
    if (at == offset && count > 0) {
      if (!write_all(target, bytes, count)) return false;
      at += count;
      if (::lseek(source, static_cast<off_t>(at), SEEK_SET) < 0) return false;
      continue;
    }
    uint64_t want = size - at < kCopyChunk ? size - at : kCopyChunk;
    if (at < offset && offset - at < want) want = offset - at;
    const ssize_t n = ::read(source, chunk.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!write_all(target, chunk.data(), static_cast<size_t>(n))) return false;
    at += static_cast<uint64_t>(n);
  }
  return true;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool dos_rewrite_file_range(const char* dos_path, uint64_t offset, const void* bytes,
                            size_t count) {
  std::string host;
  if (!dos_host_path(dos_path, host)) return false;
  char real[PATH_MAX];
  if (!::realpath(host.c_str(), real)) return fail_from_errno(errno);
  const std::string path = real;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return fail_from_errno(errno);
  if (!S_ISREG(st.st_mode)) return fail_from_errno(EACCES);
  // A file marked read-only stays as it is, even in a writable folder.
  if (::access(path.c_str(), W_OK) != 0) return fail_from_errno(errno);
  if (offset > static_cast<uint64_t>(st.st_size) ||
      count > static_cast<uint64_t>(st.st_size) - offset) {
    set_dos_error(kDosErrGeneral);
    return false;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back(0);
  const int target = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (target < 0) return fail_from_errno(errno);
  temp = temp_name.data();
  const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = source >= 0 && copy_with_range(source, target, static_cast<uint64_t>(st.st_size),
                                           offset, static_cast<const uint8_t*>(bytes), count);
  int saved_errno = ok ? 0 : (errno ? errno : EIO);
  if (source >= 0) ::close(source);
  if (ok) {
    // Only a privileged saver can keep another owner; otherwise the copy
    // is the saver's. The mode bits come after, since a change of owner
    // clears the set-id bits.
    const bool owner_kept = ::fchown(target, st.st_uid, st.st_gid) == 0;
    (void)owner_kept;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ::fchmod(target, st.st_mode & 07777) == 0 && ::fsync(target) == 0 &&
         ::futimens(target, times) == 0;
    if (!ok) saved_errno = errno;
  }
  if (::close(target) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail_from_errno(saved_errno);
  }
  sync_folder(folder);
  return true;
}

}  // namespace pc
