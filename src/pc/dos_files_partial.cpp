// Received files in their folder: the name a peer chose kept inside it,
// taken names, partial files reached from the folder without following
// links, and their rename once whole.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/dos_files.h"
#include "pc/dos_files_host.h"

namespace pc {

namespace {

bool is_plain_name(const char* name) {
  if (!name || !*name) return false;
  const std::string_view text(name);
  return text != "." && text != ".." && text.find_first_of("\\/:") == std::string_view::npos;
}

std::string partial_name(const char* name) {
  return std::string(".") + name + ".part";
}

// The folder opened once; its entries are reached from it. A link that
// names the folder itself is the user's own setting and is followed.
class Folder {
 public:
  explicit Folder(const char* dos_folder) {
    if (!dos_host_path(dos_folder, host_)) return;
    fd_ = ::open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) fail_from_errno(errno);
  }
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::string entry(const std::string& dos_name) const { return host_entry_name(host_, dos_name); }
  // Anything at all has the host name `entry`.
  bool has(const std::string& entry) const {
    struct stat st;
    return fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  }
  bool is_regular_file(const std::string& entry) const {
    struct stat st;
    return fstatat(fd_, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  }

 private:
  std::string host_;
  int fd_ = -1;
};

// A partial file nobody receives into: a regular file whose lock is free.
bool idle_partial(const Folder& folder, const std::string& entry) {
  if (!folder.is_regular_file(entry)) return false;
  const int fd = openat(folder.fd(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// The host name of the partial file of `name` in `folder`; false, with the
// DOS error, when the name is not plain or the folder did not open.
bool reach_partial(const Folder& folder, const char* name, std::string& partial) {
  if (!is_plain_name(name)) {
    set_dos_error(kDosErrAccessDenied);
    return false;
  }
  if (!folder.open()) return false;
  partial = folder.entry(partial_name(name));
  return true;
}

}  // namespace

bool dos_name_taken(const char* dos_folder, const char* name) {
  if (!is_plain_name(name)) return true;
  Folder folder(dos_folder);
  if (!folder.open()) return false;  // the open that follows says why
  if (folder.has(folder.entry(name))) return true;
  const std::string partial = folder.entry(partial_name(name));
  return folder.has(partial) && !idle_partial(folder, partial);
}

int dos_open_partial(const char* dos_folder, const char* name, bool resume) {
  Folder folder(dos_folder);
  std::string entry;
  if (!reach_partial(folder, name, entry)) return kDosNoHandle;
  int fd =
      openat(folder.fd(), entry.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    // O_NONBLOCK: a FIFO put there must not hold the receive.
    fd = openat(folder.fd(), entry.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
    if (fd < 0 && errno == ELOOP) errno = EEXIST;  // a link in the way
  }
  if (fd < 0) {
    fail_from_errno(errno);
    return kDosNoHandle;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    set_dos_error(kDosErrAccessDenied);
    return kDosNoHandle;
  }
  if ((!resume && ftruncate(fd, 0) != 0) || lseek(fd, 0, SEEK_END) < 0) {
    const int error = errno;
    ::close(fd);
    fail_from_errno(error);
    return kDosNoHandle;
  }
  return adopt_host_fd(fd);
}

bool dos_finish_partial(const char* dos_folder, const char* name, const char* final_name,
                        bool replace) {
  Folder folder(dos_folder);
  std::string partial;
  if (!reach_partial(folder, name, partial)) return false;
  if (!is_plain_name(final_name)) {
    set_dos_error(kDosErrAccessDenied);
    return false;
  }
  if (!folder.is_regular_file(partial)) return fail_from_errno(ENOENT);
  const std::string target = folder.entry(final_name);
  if (replace) {
    if (renameat(folder.fd(), partial.c_str(), folder.fd(), target.c_str()) != 0)
      return fail_from_errno(errno);
    return true;
  }
  if (folder.has(target)) return fail_from_errno(EEXIST);
  if (renameat2(folder.fd(), partial.c_str(), folder.fd(), target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return fail_from_errno(errno);
  // A file system without the no-replace rename: a link cannot replace
  // anything either.
  if (linkat(folder.fd(), partial.c_str(), folder.fd(), target.c_str(), 0) != 0)
    return fail_from_errno(errno);
  unlinkat(folder.fd(), partial.c_str(), 0);
  return true;
}

int dos_open_entry(const char* dos_folder, const char* name) {
  Folder folder(dos_folder);
  if (!folder.open()) return kDosNoHandle;
  if (!is_plain_name(name)) {
    set_dos_error(kDosErrAccessDenied);
    return kDosNoHandle;
  }
  const std::string entry = folder.entry(name);
  const int fd = openat(folder.fd(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail_from_errno(errno == ELOOP ? ENOENT : errno);
    return kDosNoHandle;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    set_dos_error(kDosErrFileNotFound);
    return kDosNoHandle;
  }
  return adopt_host_fd(fd);
}

bool dos_drop_partial(const char* dos_folder, const char* name) {
  Folder folder(dos_folder);
  std::string partial;
  if (!reach_partial(folder, name, partial)) return false;
  if (!folder.is_regular_file(partial)) return fail_from_errno(ENOENT);
  if (unlinkat(folder.fd(), partial.c_str(), 0) != 0) return fail_from_errno(errno);
  return true;
}

// Keeps a file name chosen by a remote peer inside the download folder.
namespace {

constexpr char kNoName[] = "SANSNOM";

bool is_path_break(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// Characters that would change what the name means to the file services
// (wildcards, separators) or to whoever shows it (control codes).
bool is_unsafe(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
         c == '|';
}

}  // namespace

bool dos_confine_remote_name(const char* folder, const char* remote_name, char* out,
                             size_t out_size) {
  if (!out || out_size == 0) return false;
  out[0] = 0;
  const char* start = remote_name ? remote_name : "";
  for (const char* p = start; *p; ++p)
    if (is_path_break(*p)) start = p + 1;
  std::string name;
  for (const char* p = start; *p; ++p) name += is_unsafe(static_cast<unsigned char>(*p)) ? '_' : *p;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.find_first_not_of('.') == std::string::npos) name = kNoName;
  // A leading dot would make a hidden file, and in a home folder one of
  // the files a shell runs at login.
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  std::string path = folder ? folder : "";
  if (!path.empty() && !is_path_break(path.back())) path += '\\';
  path += name;
  if (path.size() >= out_size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace pc
