// Start-up next to vim in the same run: the time from start to the first
// frame (the whole of it, as a user waits, and less the start-up's pause),
// the peak memory (VmHWM) once the screen is up, the whole run of
// --version; the peak memory where the program has loaded what a session
// needs: a sound played (ANSI music from the line), an ssh: line to a real
// sshd on loopback, a ws:// line to the loopback WebSocket server; then
// the CPU the idle program costs over 10 s. The program
// and vim take turns, round after round, on the same pty size and TERM;
// the median of the rounds is reported with the lowest and highest. A
// printf that writes the same markers and nothing else shows what
// starting any program on the pty costs. A copy of the program among
// 1500 other files, as in /usr/bin, shows what its folder costs (start-up
// looks there for the companion module and for copies a save left).
// Targets: first frame within 4 ms of the work around the start-up pause,
// peak memory under 4 MB (no sound played), idle below 1% of one core.
// For the ssh: and ws:// lines, the resident memory of each mapped library
// (and the heap) of the last round shows what each one costs.
// The first argument sets the rounds (default 9).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/shown_screen.h"
#include "support/ssh_server.h"
#include "support/ws_server.h"

namespace {

using namespace std::chrono;

// The pause at the start of start-up is the program's rule, not its work:
// its time is shown whole, and again without the pause to show the work.
constexpr double kStartPauseMs = 100.0;
constexpr double kFirstFrameTargetMs = 4.0;
constexpr long kPeakTargetKb = 4096;
constexpr char kVim[] = "/usr/bin/vim";
constexpr char kPrintf[] = "/usr/bin/printf";

struct Spread {
  double median, low, high;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void print_spread(const char* what, const char* unit, const Spread& s) {
  std::printf("  %-44s %8.1f %s (min %.1f, max %.1f)\n", what, s.median, unit, s.low, s.high);
}

long peak_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Resident kB per mapping name (a library's path, [heap], "" for anonymous).
using ResidentMap = std::map<std::string, long>;

ResidentMap resident_by_mapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  ResidentMap resident;
  std::string line, name;
  while (std::getline(smaps, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      resident[name] += std::atol(line.c_str() + 4);
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
               line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode [name]"
      size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field)
        at = line.find_first_not_of(' ', line.find(' ', at));
      name = at == std::string::npos ? "" : line.substr(at);
      name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    }
  }
  return resident;
}

void print_resident(const char* what, const ResidentMap& resident) {
  if (resident.empty()) return;
  std::vector<std::pair<long, std::string>> biggest;
  for (const auto& [name, kb] : resident)
    biggest.push_back({kb, name.empty() ? "(anonymous)" : name});
  std::sort(biggest.rbegin(), biggest.rend());
  std::printf("  resident by mapping, %s:", what);
  for (const auto& [kb, name] : biggest)
    if (kb >= 64) std::printf(" %s %ld", name.c_str(), kb);
  std::printf(" (kB)\n");
}

struct Start {
  double first_frame_ms = -1;
  double peak_kb = -1;
};

// Time to `markers` in order, then the peak once start-up has settled
// (the program sends its modem set-up string after the first frame).
Start start_once(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment,
                 const std::vector<std::string>& markers) {
  const auto start = steady_clock::now();
  zoka_bench::PtyProgram program(path, environment, 80, 25, args);
  for (const std::string& marker : markers) {
    if (!program.read_until(marker, seconds(5))) return {};
  }
  Start result;
  result.first_frame_ms = duration<double, std::milli>(steady_clock::now() - start).count();
  program.drain_for(milliseconds(700));
  result.peak_kb = static_cast<double>(peak_kb(program.pid()));
  return result;
}

// A whole run with its output thrown away, in ms; -1 if it failed.
double run_to_end_ms(const std::string& path, const std::vector<std::string>& args) {
  const auto start = steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

// A copy of the program in a fresh folder with `others` empty files.
std::string installed_copy(const std::string& program, int others) {
  char pattern[] = "/tmp/zoka-startup-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  const std::string folder = pattern;
  for (int i = 0; i < others; ++i) {
    const int fd = open((folder + "/program" + std::to_string(i)).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const std::string copy = folder + "/zoka";
  std::filesystem::copy_file(program, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy;
}

// Peak memory once `marker` is shown and the program has settled; -1 when
// it was not seen.
double settled_peak_kb(const std::vector<std::string>& environment, const std::string& marker,
                       ResidentMap* resident = nullptr) {
  zoka_bench::PtyProgram program(zoka_bench::program_path(), environment);
#ifdef ZOKA_HAVE_VTERM
  // The marker as the screen shows it: the drawing may cut it in the raw output.
  zoka_bench::ShownScreen screen;
  if (!screen.watch_for(program, marker, seconds(20))) return -1;
#else
  if (!program.read_until(marker, seconds(20))) return -1;
#endif
  program.drain_for(milliseconds(700));
  if (resident) *resident = resident_by_mapping(program.pid());
  return static_cast<double>(peak_kb(program.pid()));
}

// The realistic cases: what each needs loaded, after it has happened.
void print_session_peaks(int rounds, const std::vector<double>& vim_peaks) {
  std::vector<double> sound, sound_alsa, ssh_line, ws_line;
  // ALSA's default device as a null device of a HOME of its own, for the
  // machines (such as build machines) without a sound card.
  char home[] = "/tmp/zoka-startup-alsa-XXXXXX";
  const bool have_home = mkdtemp(home) != nullptr;
  if (have_home) std::ofstream(std::string(home) + "/.asoundrc") << "pcm.!default { type null }\n";
  const std::string tune = "ZOKA_COM3=exec:printf '\\033[MFT120O3L8CDE\\016TUNE-PLAYED'; sleep 30";
  zoka_test::SshServer ssh;
  if (ssh.unavailable().empty()) ssh.trust_real_key();
  zoka_test::WsServer ws("", "");
  ResidentMap ssh_resident, ws_resident;
  for (int round = 0; round < rounds; ++round) {
    sound.push_back(settled_peak_kb({tune}, "TUNE-PLAYED"));
    if (have_home)
      sound_alsa.push_back(settled_peak_kb({tune, std::string("HOME=") + home}, "TUNE-PLAYED"));
    if (ssh.unavailable().empty())
      ssh_line.push_back(settled_peak_kb({"HOME=" + ssh.home(), "SSH_AUTH_SOCK=",
                                          "ZOKA_COM3=ssh:127.0.0.1:" + std::to_string(ssh.port())},
                                         "Bienvenue sur le BBS de test", &ssh_resident));
    if (ws.unavailable().empty())
      ws_line.push_back(
          settled_peak_kb({"ZOKA_COM3=" + ws.base_url() + "/page"}, "fin", &ws_resident));
  }
  std::printf("peak memory (VmHWM) where a session has loaded what it needs, %d rounds:\n", rounds);
  const auto show = [](const char* what, const std::vector<double>& peaks, const std::string& why) {
    if (peaks.empty())
      std::printf("  %-44s not measured: %s\n", what, why.c_str());
    else if (*std::min_element(peaks.begin(), peaks.end()) < 0)
      std::printf("  %-44s not measured: the session did not come up\n", what);
    else
      print_spread(what, "kB", spread_of(peaks));
  };
  show("zoka after a tune, this machine's sound", sound, "");
  show("zoka after a tune, an ALSA null device", sound_alsa, "no temporary folder");
  if (have_home) std::filesystem::remove_all(home);
  show("zoka on an ssh: line (loopback sshd)", ssh_line, ssh.unavailable());
  show("zoka on a ws:// line (loopback server)", ws_line, ws.unavailable());
  print_resident("ssh: line", ssh_resident);
  print_resident("ws:// line", ws_resident);
  if (!vim_peaks.empty())
    print_spread("vim:  peak memory (VmHWM) once drawn", "kB", spread_of(vim_peaks));
}

struct Rounds {
  std::vector<double> frame, peak, version;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string zoka = zoka_bench::program_path();
  const bool have_vim = access(kVim, X_OK) == 0;
  // The program's first frame: the alternate screen, then the start screen.
  const std::vector<std::string> zoka_markers{"\x1b[?1049h", "ALT-Z"};
  // vim's: the alternate screen, then its intro text on the empty buffer.
  const std::vector<std::string> vim_markers{"\x1b[?1049h", "Vi IMproved"};
  const std::vector<std::string> vim_args{"-u", "NONE", "-i", "NONE"};

  const std::string installed = installed_copy(zoka, 1500);
  Rounds ours, theirs;
  std::vector<double> floor, crowded, whole;
  for (int round = 0; round < rounds; ++round) {
    const Start start = start_once(zoka, {}, {"ZOKA_COM3=loop"}, zoka_markers);
    const double version = run_to_end_ms(zoka, {"--version"});
    ours.failed |= start.first_frame_ms < 0 || start.peak_kb < 0 || version < 0;
    ours.frame.push_back(start.first_frame_ms - kStartPauseMs);
    whole.push_back(start.first_frame_ms);
    ours.peak.push_back(start.peak_kb);
    ours.version.push_back(version);
    floor.push_back(start_once(kPrintf, {"\\033[?1049hALT-Z"}, {}, zoka_markers).first_frame_ms);
    crowded.push_back(start_once(installed, {}, {"ZOKA_COM3=loop"}, zoka_markers).first_frame_ms -
                      kStartPauseMs);
    if (!have_vim) continue;
    const Start reference = start_once(kVim, vim_args, {}, vim_markers);
    theirs.frame.push_back(reference.first_frame_ms);
    theirs.peak.push_back(reference.peak_kb);
    theirs.version.push_back(run_to_end_ms(kVim, {"--version"}));
  }
  if (ours.failed) {
    std::printf("the program's first frame was not seen within 5 s, or --version failed\n");
    return 1;
  }
  std::printf("start-up over %d rounds, taking turns with vim (%s)\n", rounds,
              have_vim ? "vim -u NONE -i NONE" : "vim not installed");
  const Spread frame = spread_of(ours.frame);
  const Spread peak = spread_of(ours.peak);
  print_spread("zoka: start to first frame, the whole wait", "ms", spread_of(whole));
  print_spread("zoka: start to first frame, less the pause", "ms", frame);
  if (have_vim) print_spread("vim:  start to first frame", "ms", spread_of(theirs.frame));
  print_spread("printf of the same markers (start-up floor)", "ms", spread_of(floor));
  print_spread("zoka among 1500 files, less the pause", "ms", spread_of(crowded));
  print_spread("zoka: peak memory (VmHWM) once drawn", "kB", peak);
  if (have_vim) print_spread("vim:  peak memory (VmHWM) once drawn", "kB", spread_of(theirs.peak));
  print_spread("zoka --version, whole run", "ms", spread_of(ours.version));
  if (have_vim) print_spread("vim --version, whole run", "ms", spread_of(theirs.version));

  print_session_peaks(std::max(1, rounds / 3), theirs.peak);

  zoka_bench::PtyProgram program(zoka, {"ZOKA_COM3=loop"});
  if (!program.read_until("ALT-Z", seconds(5))) return 1;
  program.drain_for(seconds(2));  // let start-up finish (modem set-up string)
  const double cpu_before = program.cpu_seconds();
  const auto idle_start = steady_clock::now();
  program.drain_for(seconds(10));
  const double wall = duration<double>(steady_clock::now() - idle_start).count();
  const double cpu = program.cpu_seconds() - cpu_before;
  std::printf("idle CPU over %.1f s: %.3f s = %.2f%% of one core\n", wall, cpu, 100.0 * cpu / wall);

  std::filesystem::remove_all(std::filesystem::path(installed).parent_path());
  const bool ok =
      frame.median < kFirstFrameTargetMs && peak.high < kPeakTargetKb && cpu / wall < 0.01;
  std::printf("%s\n", ok ? "within targets" : "OUTSIDE TARGETS");
  return ok ? 0 : 1;
}
