// A file received by the ZMODEM or YMODEM batch receiver: the header rules
// (name cleaned and confined to the download folder, protect, rename of an
// existing file, resume by append, disk space), buffered writing, and the
// close that sets the announced date.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr uint8_t kManageAppend = 3;
constexpr uint8_t kManageProtect = 7;
constexpr int32_t kUnknownLength = 2000000000;

struct BatchFile {
  char path[128] = {};
  char name[13] = {};  // shown in the window
  int handle = -1;
  int32_t length = kUnknownLength;  // announced
  std::time_t time = 0;             // announced, seconds since 1970, 0: none
  int32_t received = 0;             // bytes in the file, kept part included
  int32_t resume_offset = 0;
  uint8_t buffer[10240];
  size_t buffered = 0;
  bool write_failed = false;
};

enum class HeaderResult { opened, skipped };

// The file name of a ZFILE subpacket or YMODEM block 0 ("name" NUL
// "length time mode"), cut to the download folder's rules. Pure: no file
// is touched. Writes the kept name (at most 12 characters) to `name`.
void received_file_name(const uint8_t* info, size_t length, char name[13]);

// Reads the header, applies the management rules and opens the file.
HeaderResult open_received_file(BatchFile& file, const uint8_t* info, size_t length,
                                uint8_t management);

// The first free name of `path` with a number in its extension (".000",
// "x.t00", "x.tx1"...); false when all are taken.
bool first_free_numbered_name(char* path, size_t size);

// Data as received; false when the disk refused it.
bool batch_file_write(BatchFile& file, const uint8_t* data, size_t length);
// Writes what is buffered; false on an error.
bool batch_file_flush(BatchFile& file);
// Throws away the whole file content and starts it again at 0.
bool batch_file_restart(BatchFile& file);
// Flushes and closes, then sets the announced date; false when the close
// failed.
bool batch_file_close(BatchFile& file);
