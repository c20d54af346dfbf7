// The Videotex emulator on the real pages of the shared test data: each
// page's bytes through the emulator and its screen writes (no front-end,
// no line), in pages per second, next to libvterm fed the same bytes on a
// 40x25 screen in the same run. Pages: the folder given as the first
// argument, else $ZOKA_TESTDATA/videotex, else ../shared/testdata/videotex;
// without any, a generated page of text, mosaics and colours.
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

#include "config/config_block.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "support/jumping_host.h"
#include "term/terminal.h"
#include "term/videotex_page.h"

#ifdef ZOKA_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

namespace fs = std::filesystem;
// The least time a round lasts; a pass over the pages that has begun is finished, so a round may
// run longer.
constexpr double kSecondsPerRound = 1.0;

fs::path page_folder(int argc, char** argv) {
  if (argc > 1) return argv[1];
  if (const char* data = std::getenv("ZOKA_TESTDATA")) return fs::path(data) / "videotex";
  return "../shared/testdata/videotex";
}

std::vector<std::string> read_pages(const fs::path& folder) {
  std::vector<fs::path> paths;
  std::error_code error;
  // With the error code, a missing folder gives an empty list instead of an exception, and main
  // then falls back to the generated page.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".vdt") paths.push_back(entry.path());
  // Directory order is unspecified; sorting feeds the pages in the same order each time, which
  // matters as state carries over from page to page.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> pages;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    pages.push_back(bytes.str());
  }
  return pages;
}

// A page in the style of the services: addressed rows of text, colours,
// mosaics with repetitions.
std::string generated_page() {
  std::string page = "\x0c";
  for (int row = 1; row <= 24; ++row) {
    page += "\x1f";
    // Row 1 sends 0x41 and row 24 sends 0x58.
    page += static_cast<char>(0x40 + row);
    page += "\x41\x1b";
    page += static_cast<char>(0x40 + row % 8);
    // Every third row gets the mosaics: 8 rows of 6 bytes against 16 rows of 37 characters. With 5
    // leading bytes a row and the first byte, the page is 761 bytes.
    page += row % 3 ? "Texte de la ligne, et encore du texte" : "\x0e\x7f\x12\x50\x21\x0f";
  }
  return page;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t bytes_of(const std::vector<std::string>& pages) {
  size_t total = 0;
  for (const std::string& page : pages) total += page.size();
  return total;
}

// Gives the best of three rounds, since other load on the machine can only slow a round down. Each
// round starts from a fresh screen and emulator, set up before the clock starts.
double zoka_pages_per_s(const std::vector<std::string>& pages) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    set_terminal_mode(2);
    videotex_reset();
    size_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
      for (const std::string& page : pages) {
        // The unsigned type keeps bytes from 0x80 up from turning negative where char is signed.
        for (unsigned char byte : page) videotex_received_byte(byte);
        ++done;
      }
    } while (seconds_since(start) < kSecondsPerRound);
    best = std::max(best, done / seconds_since(start));
  }
  return best;
}

#ifdef ZOKA_HAVE_VTERM
// Same rounds and passes as zoka_pages_per_s, so that the two rates can be divided. A new terminal
// each round keeps state from carrying over.
double vterm_pages_per_s(const std::vector<std::string>& pages) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    VTerm* vt = vterm_new(25, 40);
    // The pages are not UTF-8; with it on, libvterm would try to join high bytes into characters.
    vterm_set_utf8(vt, 0);
    // Obtaining the screen layer makes libvterm maintain its cells too, to set against the
    // emulator's screen writes.
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    size_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
      for (const std::string& page : pages) {
        vterm_input_write(vt, page.data(), page.size());
        ++done;
      }
    } while (seconds_since(start) < kSecondsPerRound);
    best = std::max(best, done / seconds_since(start));
    vterm_free(vt);
  }
  return best;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // With this host a wait in the emulated PC moves only its own clock, while the rates are taken
  // from the real steady clock.
  bench::JumpingHost host;
  pc::set_host(&host);
  config = default_config();
  line_settings = LineSettings{1, 1200, 2, 7, 1, 1, 0};

  std::vector<std::string> pages = read_pages(page_folder(argc, argv));
  const bool real = !pages.empty();
  // From here `pages` is not empty, which the division by pages.size() below needs.
  if (!real) pages = {generated_page()};
  std::printf("Videotex pages: %s, %zu bytes a round\n",
              real ? (std::to_string(pages.size()) + " real pages").c_str() : "generated",
              bytes_of(pages));

  const double zoka = zoka_pages_per_s(pages);
  // Pages a second times the mean page size: 10000 pages/s of the 761-byte generated page print as
  // 7.6 MB/s.
  std::printf("zoka Videotex emulator (page, screen)   %10.0f pages/s (%.1f MB/s)\n", zoka,
              zoka * bytes_of(pages) / pages.size() / 1e6);
#ifdef ZOKA_HAVE_VTERM
  const double vterm = vterm_pages_per_s(pages);
  std::printf("libvterm 40x25 on the same bytes        %10.0f pages/s\n", vterm);
  std::printf("ratio zoka / libvterm                   %10.2f\n", zoka / vterm);
#else
  std::printf("libvterm not found at build time: no comparison\n");
#endif
  // `host` is a local, so the global pointer to it is cleared before it goes.
  pc::set_host(nullptr);
  return 0;
}
