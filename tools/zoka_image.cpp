// zoka-image: builds the program image (header, default settings record,
// packed closing screen) and puts it at the end of an executable, or writes
// it as a file of its own.
//
//   zoka-image append FILE   append the image to FILE, replacing one already there
//   zoka-image write FILE    write a standalone image file (image offset 0)
//   zoka-image record FILE   copy the settings record found in FILE to stdout
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "config/program_image.h"
#include "core/closing_screen.h"

namespace {

int fail(const std::string& message) {
  std::cerr << "zoka-image: " << message << "\n";
  return 1;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes beside the target and renames over it, so the target is never
// left half written; the mode bits of an existing target are kept.
bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::string& error) {
  mode_t mode = 0644;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  const std::string temp = path + ".zoka-image.tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + temp + ": " + std::strerror(errno);
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out.close();
    if (!out) {
      error = "cannot write " + temp + ": " + std::strerror(errno);
      std::remove(temp.c_str());
      return false;
    }
  }
  if (chmod(temp.c_str(), mode) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// The build's time stamp; SOURCE_DATE_EPOCH gives reproducible builds.
uint32_t build_time() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    return static_cast<uint32_t>(std::strtoul(epoch, nullptr, 10));
  return static_cast<uint32_t>(std::time(nullptr));
}

std::vector<uint8_t> closing_block() {
  return closing_screen_block();
}

std::vector<uint8_t> default_image() {
  return build_program_image(default_config(build_time()), closing_block());
}

// Size of the file without an image already at its end.
uint64_t size_without_image(const std::vector<uint8_t>& file) {
  if (file.size() < kImageTrailerBytes) return file.size();
  auto offset = parse_image_trailer(file.data() + file.size() - kImageTrailerBytes, file.size());
  return offset ? *offset : file.size();
}

int append(const std::string& path) {
  std::vector<uint8_t> file;
  if (!read_file(path, file)) return fail("cannot read " + path + ": " + std::strerror(errno));
  const uint64_t base = size_without_image(file);
  file.resize(base);
  const auto image = default_image();
  const auto trailer = image_trailer(base);
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), trailer.begin(), trailer.end());
  std::string error;
  return write_file_atomically(path, file, error) ? 0 : fail(error);
}

int write_standalone(const std::string& path) {
  auto file = default_image();
  const auto trailer = image_trailer(0);
  file.insert(file.end(), trailer.begin(), trailer.end());
  std::string error;
  return write_file_atomically(path, file, error) ? 0 : fail(error);
}

int print_record(const std::string& path) {
  std::vector<uint8_t> file;
  if (!read_file(path, file)) return fail("cannot read " + path + ": " + std::strerror(errno));
  const uint64_t base = size_without_image(file);
  if (base == file.size()) return fail(path + " holds no program image");
  const uint64_t length = file.size() - kImageTrailerBytes - base;
  auto layout = parse_image_header(file.data() + base, base, length);
  if (!layout) return fail(path + " has a damaged program image header");
  std::cout.write(reinterpret_cast<const char*>(file.data() + layout->record_offset),
                  sizeof(ConfigBlock));
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    const std::string command = argv[1];
    if (command == "append") return append(argv[2]);
    if (command == "write") return write_standalone(argv[2]);
    if (command == "record") return print_record(argv[2]);
  }
  std::cerr << "usage: zoka-image append FILE | write FILE | record FILE\n";
  return 2;
}
