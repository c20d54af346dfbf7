// A sample companion dialer module (ZOKA.DIA) for the exchange described
// in docs/companion-module.md. It dials nothing: it sets the line to 2400
// bauds and the ANSI-BBS emulation, counts its runs in the kept value and
// leaves a text for the terminal. For tests, ZOKA_SAMPLE_STATUS gives its
// exit status and ZOKA_SAMPLE_HIDE_STATUS=1 asks for the status line to be
// hidden.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlockSize = 693;
constexpr size_t kSpeed = 25, kStatusHidden = 154, kEmulation = 170, kKeptValue = 171,
                 kDialCommand = 177;
constexpr size_t kDialCommandSize = 513;

uint16_t get16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t get32(const uint8_t* at) {
  return get16(at) | static_cast<uint32_t>(get16(at + 2)) << 16;
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DESCRIPTOR SEGMENT OFFSET\n", argv[0]);
    return 2;
  }
  const int fd = std::atoi(argv[1]);
  const size_t offset = std::strtoul(argv[3], nullptr, 10);
  // The whole mapping: the block and the areas its far addresses name.
  struct stat st {};
  if (fstat(fd, &st) != 0) return 2;
  const size_t size = static_cast<size_t>(st.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return 2;
  uint8_t* base = static_cast<uint8_t*>(mapped);
  uint8_t* block = base + offset;
  if (offset + kBlockSize > size) return 2;

  put16(block + kSpeed, 2400);
  block[kEmulation] = 1;
  const char* hide = std::getenv("ZOKA_SAMPLE_HIDE_STATUS");
  if (hide && std::strcmp(hide, "1") == 0) block[kStatusHidden] = 1;
  const uint32_t runs = get32(block + kKeptValue);
  put32(block + kKeptValue, runs + 1);

  // A far address is an offset in the mapping (segment 0).
  const size_t text_at = get16(block + kDialCommand);
  if (text_at + kDialCommandSize > size) return 2;
  char* text = reinterpret_cast<char*>(base + text_at);
  std::snprintf(text, kDialCommandSize, "Module d'exemple: appel numero %u\r\n", runs + 1);

  const char* status = std::getenv("ZOKA_SAMPLE_STATUS");
  return status ? std::atoi(status) : 0;
}
