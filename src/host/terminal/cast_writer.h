// A session recording being written: the front-end hands it what it
// writes to the host terminal and the window's changes, a thread of its
// own formats them (cast_format.h) and writes them to the file, so that a
// slow or stuck disk never holds the session up.
//
// What waits for the disk is bounded: when an event does not fit in the
// queue (`capacity` bytes), it is left out of the recording whole, and
// the recording is in a gap. Once the queue is down to half, `gap_closed`
// says so (once): the front-end then draws its whole picture again, so
// that the recording shows the right screen from there on. Window changes
// left out are not lost: the last one goes in before the next output.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/terminal/cast_format.h"

namespace host {

struct CastQueue;  // what the session and the writing thread share

class CastWriter {
 public:
  static constexpr size_t kDefaultCapacity = 4u << 20;

  // Takes `fd`, an empty file open for writing; the header goes first.
  // `start_us`: the time, on the clock of the later calls, the recording
  // begins at.
  CastWriter(int fd, const CastHeader& header, uint64_t start_us,
             size_t capacity = kDefaultCapacity);
  // Finishes without waiting: the thread writes what is queued and
  // closes the file on its own.
  ~CastWriter();
  CastWriter(const CastWriter&) = delete;
  CastWriter& operator=(const CastWriter&) = delete;

  // False when the bytes were left out (the queue was full or the file
  // failed).
  bool output(uint64_t at_us, std::string_view bytes);
  void resize(uint64_t at_us, int cols, int rows);

  bool in_gap() const;
  // True once after a gap, when the queue has room again.
  bool gap_closed();

  // Takes no more events, and waits up to `wait_ms` for the file to be
  // written and closed; true once it is (see write_error for how well).
  bool finish(int wait_ms);

  uint64_t bytes_left_out() const;
  // The first write error (errno), 0 when none.
  int write_error() const;

 private:
  bool queue(char kind, uint64_t at_us, std::string_view data);

  std::shared_ptr<CastQueue> shared_;
  uint64_t start_us_;
  bool finished_ = false;
};

}  // namespace host
