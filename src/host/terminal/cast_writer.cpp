#include "host/terminal/cast_writer.h"

#include <errno.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/terminal/host_tty.h"

namespace host {
namespace {

// A queued event: its kind, its time since the start, the length of its
// bytes, then the bytes.
constexpr size_t kRecordHead = 1 + sizeof(uint64_t) + sizeof(uint32_t);
// Formatted text is written once this much has gathered.
constexpr size_t kWriteChunk = 64 * 1024;

void append_record(std::string& queue, char kind, uint64_t at_us, std::string_view data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  char head[kRecordHead];
  head[0] = kind;
  std::memcpy(head + 1, &at_us, sizeof at_us);
  std::memcpy(head + 1 + sizeof at_us, &length, sizeof length);
  queue.append(head, sizeof head);
  queue.append(data);
}

}  // namespace

struct CastQueue {
  std::mutex mutex;
  std::condition_variable work;      // the writer waits for events or the close
  std::condition_variable finished;  // finish() waits for the writer's end
  std::string queued;
  size_t in_flight = 0;  // taken by the writer, not yet written
  size_t capacity = 0;
  bool closing = false;
  bool done = false;
  bool gap = false;
  bool resize_waiting = false;  // left out, goes in before the next output
  uint64_t resize_at_us = 0;
  int resize_cols = 0;
  int resize_rows = 0;
  uint64_t left_out = 0;
  int error = 0;
  int fd = -1;

  size_t waiting() const { return queued.size() + in_flight; }
};

namespace {

// Writes `text` unless an earlier write failed; returns false on failure.
bool write_out(CastQueue& shared, std::string& text) {
  bool failed;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    failed = shared.error != 0;
  }
  if (!failed && !text.empty() && !write_fully(shared.fd, text.data(), text.size())) {
    const int error = errno != 0 ? errno : EIO;
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.error = error;
    failed = true;
  }
  text.clear();
  return !failed;
}

void format_batch(CastQueue& shared, const std::string& batch, CastEventFormatter& formatter,
                  std::string& text, uint64_t& last_at) {
  size_t at = 0;
  size_t written_from = 0;
  while (at + kRecordHead <= batch.size()) {
    const char kind = batch[at];
    uint64_t at_us;
    uint32_t length;
    std::memcpy(&at_us, batch.data() + at + 1, sizeof at_us);
    std::memcpy(&length, batch.data() + at + 1 + sizeof at_us, sizeof length);
    const std::string_view data(batch.data() + at + kRecordHead, length);
    at += kRecordHead + length;
    last_at = at_us;
    if (kind == 'o') {
      formatter.output(text, at_us, data);
    } else {
      int cols = 0, rows = 0;
      std::memcpy(&cols, data.data(), sizeof cols);
      std::memcpy(&rows, data.data() + sizeof cols, sizeof rows);
      formatter.resize(text, at_us, cols, rows);
    }
    if (text.size() >= kWriteChunk || at == batch.size()) {
      write_out(shared, text);
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.in_flight -= at - written_from;
      written_from = at;
    }
  }
}

void write_recording(std::shared_ptr<CastQueue> shared, std::string header) {
  write_out(*shared, header);
  CastEventFormatter formatter;
  std::string batch;
  std::string text;
  uint64_t last_at = 0;
  for (;;) {
    bool closing;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->work.wait(lock, [&] { return !shared->queued.empty() || shared->closing; });
      batch.swap(shared->queued);
      shared->in_flight = batch.size();
      closing = shared->closing;
    }
    format_batch(*shared, batch, formatter, text, last_at);
    batch.clear();
    if (closing) {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (!shared->queued.empty()) continue;
      break;
    }
  }
  formatter.finish(text, last_at);
  write_out(*shared, text);
  ::close(shared->fd);
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->done = true;
  shared->finished.notify_all();
}

}  // namespace

CastWriter::CastWriter(int fd, const CastHeader& header, uint64_t start_us, size_t capacity)
    : shared_(std::make_shared<CastQueue>()), start_us_(start_us) {
  shared_->fd = fd;
  shared_->capacity = capacity;
  std::thread(write_recording, shared_, cast_header_line(header)).detach();
}

CastWriter::~CastWriter() {
  if (!finished_) finish(0);
}

bool CastWriter::queue(char kind, uint64_t at_us, std::string_view data) {
  const uint64_t since_start = at_us > start_us_ ? at_us - start_us_ : 0;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  CastQueue& s = *shared_;
  const size_t size = kRecordHead + data.size();
  const size_t resize_size = s.resize_waiting ? kRecordHead + 2 * sizeof(int) : 0;
  if (s.closing || s.error != 0 || s.gap || s.waiting() + size + resize_size > s.capacity) {
    if (kind == 'o') {
      s.gap = s.gap || (!s.closing && s.error == 0);
      s.left_out += data.size();
    }
    return false;
  }
  if (s.resize_waiting) {
    char size_bytes[2 * sizeof(int)];
    std::memcpy(size_bytes, &s.resize_cols, sizeof(int));
    std::memcpy(size_bytes + sizeof(int), &s.resize_rows, sizeof(int));
    append_record(s.queued, 'r', s.resize_at_us, std::string_view(size_bytes, sizeof size_bytes));
    s.resize_waiting = false;
  }
  append_record(s.queued, kind, since_start, data);
  s.work.notify_one();
  return true;
}

bool CastWriter::output(uint64_t at_us, std::string_view bytes) {
  if (bytes.empty()) return true;
  return queue('o', at_us, bytes);
}

void CastWriter::resize(uint64_t at_us, int cols, int rows) {
  char size_bytes[2 * sizeof(int)];
  std::memcpy(size_bytes, &cols, sizeof cols);
  std::memcpy(size_bytes + sizeof cols, &rows, sizeof rows);
  if (queue('r', at_us, std::string_view(size_bytes, sizeof size_bytes))) return;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->closing) return;
  shared_->resize_waiting = true;
  shared_->resize_at_us = at_us > start_us_ ? at_us - start_us_ : 0;
  shared_->resize_cols = cols;
  shared_->resize_rows = rows;
}

bool CastWriter::in_gap() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->gap;
}

bool CastWriter::gap_closed() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  CastQueue& s = *shared_;
  if (!s.gap || s.waiting() > s.capacity / 2) return false;
  s.gap = false;
  return true;
}

bool CastWriter::finish(int wait_ms) {
  finished_ = true;
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->closing = true;
  shared_->work.notify_one();
  shared_->finished.wait_for(lock, std::chrono::milliseconds(wait_ms),
                             [&] { return shared_->done; });
  return shared_->done;
}

uint64_t CastWriter::bytes_left_out() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->left_out;
}

int CastWriter::write_error() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->error;
}

}  // namespace host
