// The ANSI-BBS emulator on real BBS art: bytes through the parser, the
// screen writes and the back-log (no front-end, no line), in MB/s, next to
// libvterm fed the same bytes on an 80x25 screen in the same run.
// Art: the folder given as the first argument, else $ZOKA_TESTDATA/ansi,
// else ../shared/testdata/ansi; without any, generated colour-block art.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/backlog.h"
#include "config/config_block.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "sound/music.h"
#include "support/jumping_host.h"
#include "term/ansi.h"
#include "term/ansi_state.h"
#include "term/terminal.h"

#ifdef ZOKA_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

namespace fs = std::filesystem;
constexpr size_t kCorpusBytes = 4u << 20;

fs::path art_folder(int argc, char** argv) {
  if (argc > 1) return argv[1];
  if (const char* data = std::getenv("ZOKA_TESTDATA")) return fs::path(data) / "ansi";
  return "../shared/testdata/ansi";
}

std::string read_art(const fs::path& folder, int& files) {
  std::string art;
  std::error_code error;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() != ".md") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    art += bytes.str();
  }
  files = static_cast<int>(paths.size());
  return art;
}

// Colour blocks and cursor moves in the style of the art scene.
std::string generated_art() {
  std::string art;
  unsigned seed = 1;
  for (int row = 0; row < 2000; ++row) {
    for (int col = 0; col < 80; ++col) {
      seed = seed * 1103515245 + 12345;
      if (seed % 7 == 0) art += "\x1b[" + std::to_string(30 + seed % 8) + ";1m";
      if (seed % 53 == 0) art += "\x1b[3C";
      art += static_cast<char>("\xdb\xdc\xdf\xb0\xb1\xb2 "[seed % 7]);
    }
  }
  return art;
}

std::string corpus_of(const std::string& art) {
  std::string corpus;
  while (corpus.size() < kCorpusBytes) corpus += art;
  return corpus;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void reset_terminal() {
  pc::bios_set_video_mode(3);
  screen_state = ScreenState{};
  screen_state.video_memory = pc::video_segment(0xB800);
  clear_screen(0x07);
  set_terminal_mode(1);
  ansi_state = AnsiState{};
  ansi_end_of_file_reset();
}

double zoka_mb_per_s(const std::string& corpus) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    reset_terminal();
    const auto start = std::chrono::steady_clock::now();
    for (unsigned char byte : corpus) ansi_receive(byte);
    best = std::max(best, corpus.size() / seconds_since(start) / 1e6);
  }
  return best;
}

#ifdef ZOKA_HAVE_VTERM
double vterm_mb_per_s(const std::string& corpus) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < corpus.size(); at += 4096)
      vterm_input_write(vt, corpus.data() + at, std::min<size_t>(4096, corpus.size() - at));
    best = std::max(best, corpus.size() / seconds_since(start) / 1e6);
    vterm_free(vt);
  }
  return best;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bench::JumpingHost host;
  pc::set_host(&host);
  config = default_config();
  sound_effects_active = 0;
  // Tunes would be read from a line this benchmark does not have.
  ansi_music_active = 0;
  line_settings = LineSettings{1, 9600, 0, 8, 1, 1, 0};
  if (!backlog_init()) return 1;

  int files = 0;
  std::string art = read_art(art_folder(argc, argv), files);
  const bool real = !art.empty();
  if (!real) art = generated_art();
  const std::string corpus = corpus_of(art);
  std::printf("ANSI art: %s, %.1f MB fed\n",
              real ? (std::to_string(files) + " real files").c_str() : "generated",
              corpus.size() / 1e6);

  const double zoka = zoka_mb_per_s(corpus);
  std::printf("zoka ANSI step (parser, screen, back-log)  %8.1f MB/s\n", zoka);
#ifdef ZOKA_HAVE_VTERM
  const double vterm = vterm_mb_per_s(corpus);
  std::printf("libvterm 80x25 (parser, screen)            %8.1f MB/s\n", vterm);
  std::printf("ratio zoka / libvterm                      %8.2f\n", zoka / vterm);
#else
  std::printf("libvterm not found at build time: no comparison\n");
#endif
  pc::set_host(nullptr);
  return 0;
}
