// The download folder, file sizes and dates for the transfers.
#include "config/config_block.h"
#include "pc/dos_files.h"
#include "transfer/services.h"

void make_download_folder() {
  if (config.download_dir[0] != 0 && !pc::dos_file_exists(config.download_dir))
    pc::dos_make_dir(config.download_dir);
}

int32_t existing_file_size(const char* path) {
  const int handle = pc::dos_open(path, pc::kDosRead);
  if (handle == pc::kDosNoHandle) return 0;
  const int64_t end = pc::dos_seek(handle, 0, 2);
  pc::dos_close(handle);
  return end < 0 ? 0 : static_cast<int32_t>(end > INT32_MAX ? INT32_MAX : end);
}

int32_t open_file_size(int handle) {
  const int64_t size = pc::dos_file_size(handle);
  return size < 0 ? 0 : static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size);
}

std::time_t open_file_time(int handle) {
  pc::DosFileTime stamp;
  if (!pc::dos_get_file_time(handle, stamp)) return 0;
  return pc::dos_file_time_to_unix(stamp);
}

bool set_file_time(int handle, const std::tm& local) {
  pc::DosFileTime stamp;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return false;
  stamp.date =
      static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5));
  return pc::dos_set_file_time(handle, stamp);
}
