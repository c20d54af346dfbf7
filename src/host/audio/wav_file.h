// A 16-bit mono PCM WAV file whose header is kept valid as it grows, so a
// recording cut short by a crash still opens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host::audio {

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or replaces) the file; on failure returns false and says why.
  bool open(const std::string& path, int sample_rate, std::string* error);
  // Appends samples; stops taking more at the size limit or a write error.
  void append(const int16_t* samples, size_t count);
  // Brings the header's sizes up to date.
  void update_header();
  void close();

  bool is_open() const { return file_ != nullptr; }
  uint64_t samples_written() const { return data_bytes_ / 2; }

  static constexpr uint64_t kMaxDataBytes = uint64_t{1} << 30;

 private:
  std::FILE* file_ = nullptr;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace host::audio
