// Fuzz target: the file header of a batch receive, ZMODEM's ZFILE (its
// four flags and its file information) with the resume that may follow,
// or YMODEM's block 0, and the file that comes after it. The download
// folder holds a file of the user's, a link to a file outside, a link to
// nowhere and, when the input says so, a partial file of the name sent.
// Whatever the sender says, the user's file and the file outside stay as
// they were and nothing appears outside the folder.
//
// Input: flags (bit 0 ZMODEM resume, bit 1 a partial file is there, bit 2
// the ZCRC answer is the right one, bit 3 YMODEM), ZF0..ZF3, the length
// of the file information and the information; then the length of the
// partial file's bytes, those bytes, and the file's data.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_terminal.h"
#include "pc/dos_files.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "transfer/batch/batch_file.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "transfer/crc16.h"
#include "transfer/crc32.h"
#include "transfer/zmodem/zmodem_frame.h"
#include "zmodem_link_fuzz.h"

namespace {

namespace fs = std::filesystem;

fuzz::JumpingHost host;
fuzz::FuzzLine line(64);
std::string base;

// What a sender's frame layer writes, kept.
class ScriptLink : public ZmLink {
 public:
  void send(const uint8_t* bytes, size_t count) override {
    sent.append(reinterpret_cast<const char*>(bytes), count);
  }
  uint32_t speed() override { return 57600; }
  std::string sent;

 protected:
  int read_one(int) override { return kZmLinkTimeout; }
  size_t read_block(uint8_t*, size_t, int) override { return 0; }
  bool source_waiting() override { return false; }
};

std::string content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void start() {
  fuzz::start_terminal_machine(host, line);
  char pattern[] = "/tmp/zoka-fuzz-header-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  base = pattern;
  std::atexit([] { fs::remove_all(base); });
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/dl/", base.c_str());
}

void fill_folder(const std::string& partial, const std::string& kept) {
  fs::remove_all(base + "/dl");
  fs::remove_all(base + "/out");
  fs::create_directory(base + "/dl");
  fs::create_directory(base + "/out");
  std::ofstream(base + "/dl/USER.TXT") << "user";
  std::ofstream(base + "/out/target.txt") << "outside";
  fs::create_symlink(base + "/out/target.txt", base + "/dl/link.txt");
  fs::create_symlink(base + "/out/made", base + "/dl/gone.txt");
  if (!partial.empty()) std::ofstream(base + "/dl/" + partial, std::ios::binary) << kept;
}

std::string ymodem_block(uint8_t number, const std::string& bytes) {
  std::string data = bytes.substr(0, 128);
  data.resize(128, number == 0 ? '\0' : '\x1A');
  const uint16_t check = crc16(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return std::string{'\x01', static_cast<char>(number), static_cast<char>(255 - number)} + data +
         static_cast<char>(check >> 8) + static_cast<char>(check & 0xFF);
}

std::string zmodem_script(const uint8_t zf[4], const std::string& info, const std::string& kept,
                          bool right_crc, const std::string& data) {
  ScriptLink out;
  zm::Session s;
  s.link = &out;
  s.tx_crc_kind = zm::kCrc32;
  const auto bytes = [](const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
  };
  uint8_t header[4];
  zm::send_binary_header(s, zm::kZfile, zf);
  zm::send_data(s, bytes(info), info.size(), zm::kZcrcw);
  const uint32_t crc = right_crc ? crc32(bytes(kept), kept.size()) : 0x12345678u;
  zm::store_position(crc, header);
  zm::send_binary_header(s, zm::kZcrc, header);
  // Data where a resume would go on, then from the start.
  for (const uint32_t at : {static_cast<uint32_t>(kept.size()), 0u}) {
    zm::store_position(at, header);
    zm::send_binary_header(s, zm::kZdata, header);
    zm::send_data(s, bytes(data), data.size(), zm::kZcrce);
    zm::store_position(at + static_cast<uint32_t>(data.size()), header);
    zm::send_binary_header(s, zm::kZeof, header);
  }
  zm::send_hex_position(s, zm::kZfin, 0);
  return out.sent + "OO";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  static bool started = (start(), true);
  (void)started;
  if (size < 6) return 0;
  const uint8_t flags = input[0];
  const uint8_t* zf = input + 1;
  size_t at = 6;
  const size_t info_length = std::min<size_t>(input[5], size - at);
  const std::string info(reinterpret_cast<const char*>(input + at), info_length);
  at += info_length;
  size_t kept_length = 0;
  if (at < size) {
    kept_length = input[at];
    ++at;
    kept_length = std::min(kept_length, size - at);
  }
  const std::string kept(reinterpret_cast<const char*>(input + at), kept_length);
  at += kept_length;
  const std::string data(reinterpret_cast<const char*>(input + at), size - at);

  char sent_name[kShortNameSize];
  received_file_name(reinterpret_cast<const uint8_t*>(info.data()), info.size(), sent_name);
  char local[kNameBufferSize];
  const bool named = pc::dos_confine_remote_name("", sent_name, local, sizeof local);
  fill_folder((flags & 2) && named ? std::string(".") + local + ".part" : "", kept);

  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  clear_screen(0x07);
  host.begin_run(1'000'000);
  config.zmodem_resume = flags & 1;
  const bool ymodem = flags & 8;
  const std::string script =
      ymodem ? ymodem_block(0, info) + ymodem_block(1, data) + "\x04" + ymodem_block(0, "")
             : zmodem_script(zf, info, kept, flags & 4, data);
  FuzzLink link(reinterpret_cast<const uint8_t*>(script.data()), script.size());
  batch_receive_files(ymodem ? kBatchYmodem : kBatchZmodem, link);

  if (content(base + "/dl/USER.TXT") != "user") std::abort();
  if (content(base + "/out/target.txt") != "outside") std::abort();
  if (!fs::is_symlink(base + "/dl/link.txt") || !fs::is_symlink(base + "/dl/gone.txt"))
    std::abort();
  for (const auto& entry : fs::directory_iterator(base + "/out"))
    if (entry.path().filename() != "target.txt") std::abort();
  return 0;
}
