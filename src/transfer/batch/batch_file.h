// A file received by the ZMODEM or YMODEM batch receiver: the header rules
// (name cleaned and confined to the download folder, protect, a numbered
// name when it is taken, resume of a partial file, disk space), buffered
// writing, and the close that sets the announced date and names the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "transfer/download_file.h"

constexpr uint8_t kManageAppend = 3;
constexpr uint8_t kManageProtect = 7;
constexpr int32_t kUnknownLength = 2000000000;

struct BatchFile : DownloadFile {
  int32_t length = kUnknownLength;  // announced
  std::time_t time = 0;             // announced, seconds since 1970, 0: none
  int32_t received = 0;             // bytes in the file, kept part included
  int32_t resume_offset = 0;
  // Whole pages of 64 KB: the page cache takes such writes at a third of
  // the cost of 10 KB ones that straddle pages.
  uint8_t buffer[64 * 1024];
  size_t buffered = 0;
  bool write_failed = false;
};

enum class HeaderResult { opened, skipped };

// The file name of a ZFILE subpacket or YMODEM block 0 ("name" NUL
// "length time mode"), cut to the download folder's rules. Pure: no file
// is touched. Writes the kept name (at most 12 characters) to `name`.
void received_file_name(const uint8_t* info, size_t length, char name[13]);

// The local name (confined, not yet numbered) and the announced length
// and time of a file header; false when no name can be made of it.
bool read_received_header(const uint8_t* info, size_t length, char* local, size_t local_size,
                          int32_t& file_length, std::time_t& file_time);

// Reads the header, applies the management rules and opens the file.
HeaderResult open_received_file(BatchFile& file, const uint8_t* info, size_t length,
                                uint8_t management);

// Data as received; false when the disk refused it.
bool batch_file_write(BatchFile& file, const uint8_t* data, size_t length);
// Writes what is buffered; false on an error.
bool batch_file_flush(BatchFile& file);
// Throws away the whole file content and starts it again at 0.
bool batch_file_restart(BatchFile& file);
// Flushes, sets the announced date and gives the whole file its name;
// false when a write, the close or the rename failed.
bool batch_file_finish(BatchFile& file);
// Flushes and closes a file that did not arrive whole: its partial file
// stays for a resume, or is removed.
void batch_file_abandon(BatchFile& file, bool keep);
