// ZMODEM against lrzsz, next to lrzsz's own sz -> rz in the same run.
//   unpaced: ZOKA_BENCH_MB (default 100) MB of random data each way
//            through the program as a user runs it: the built program on
//            a pty, its line an exec: line to sz or rz; a send chosen
//            with PgUp, Z and the file's name, a receive started by sz's
//            own request. Rounds take turns with sz -> rz on a socketpair
//            (ZOKA_BENCH_ROUNDS, default 3); the ratios are per round, the
//            median with the range. A transfer ends when the lrzsz peer
//            has exited (its session over and the file written); the
//            program's window stays a while after that (three beeps),
//            which the user waits through: shown apart, with the whole.
//            Beside each, the CPU seconds the program and the lrzsz peer
//            spent in the transfer (sz and rz for the pair): a peer busy
//            for the whole transfer is what bounds the rate.
//   paced:   the emulated PC in this process on a line paced at 57600
//            bauds 8N1 (5760 characters a second): efficiency = bytes /
//            (seconds to the line's last byte * 5760) on random data,
//            text, text with long runs (to a second copy of this program,
//            whose receiver offers run-length coding) and random data with
//            14 bit flips per MiB; ZOKA_BENCH_PACED_KB (default 256) KB
//            each, ZOKA_BENCH_FLIP_KB (default 1024) with the flips,
//            medians of ZOKA_BENCH_ROUNDS.
// Targets: unpaced at least 1.5 times lrzsz's rate each way; paced at
// least 0.975 on random data, 0.995 on text, above 1.0 on text with long
// runs, 0.93 with the bit flips. With 1024-byte subpackets and CRC-32 the
// line itself allows at most 0.968 on random data and 0.994 on text
// (docs/zmodem.md).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "host/clock.h"
#include "host/event_loop.h"
#include "host/line/exec_line.h"
#include "host/line/paced_line.h"
#include "host/line/stream_line.h"
#include "host/pc_host.h"
#include "pc/uart.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "serial/line_settings.h"
#include "serial/port_driver.h"
#include "sound/music.h"
#include "support/pty_program.h"
#include "support/shown_screen.h"
#include "support/transfer_bench.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/batch/batch_receive.h"
#include "transfer/batch/batch_send.h"
#include "transfer/zmodem/zmodem_port_link.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPacedCps = 5760.0;
constexpr int kLinePort = 1;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string noise_bytes(size_t size, unsigned seed) {
  std::string bytes(size, 0);
  std::mt19937 random(seed);
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint32_t r = random();
    std::memcpy(&bytes[i], &r, 4);
  }
  return bytes;
}

std::string text_data(size_t size, bool long_runs) {
  static const char* const kWords[] = {"le",      "modem",   "appelle", "serveur",   "fichier",
                                       "minitel", "ligne",   "octets",  "transfert", "de",
                                       "la",      "réponse", "vitesse", "bauds",     "et"};
  std::mt19937 random(5);
  std::string text;
  while (text.size() < size) {
    std::string line;
    if (long_runs && random() % 2) line = std::string(20 + random() % 50, random() % 3 ? ' ' : '-');
    while (line.size() < 70) line += std::string(kWords[random() % 15]) + " ";
    text += line + "\r\n";
  }
  text.resize(size);
  return text;
}

// Flips one bit of every `period`-th byte in both directions.
class FlippingLine final : public bench::LineInFront {
 public:
  FlippingLine(std::unique_ptr<pc::LineBackend> inner, size_t period)
      : LineInFront(std::move(inner)), period_(period) {}
  size_t read(uint8_t* buffer, size_t max) override {
    const size_t got = inner().read(buffer, max);
    for (size_t i = 0; i < got; ++i)
      if (++received_ % period_ == 0) buffer[i] ^= 0x10;
    return got;
  }
  size_t write(const uint8_t* bytes, size_t count) override {
    std::vector<uint8_t> out(bytes, bytes + count);
    const size_t room = std::min(count, inner().write_room());
    for (size_t i = 0; i < room; ++i)
      if (++sent_ % period_ == 0) out[i] ^= 0x10;
    return inner().write(out.data(), room);
  }

 private:
  size_t period_;
  size_t received_ = 0;
  size_t sent_ = 0;
};

// The line of the copy started as a receiver: its standard input.
class InheritedLine final : public host::StreamLine {
 public:
  InheritedLine(host::EventLoop& loop, int fd) : StreamLine(loop, "inherited") {
    stream().open(fd);
  }
  pc::ModemInputs modem_inputs() override { return {stream_carrier(), true, true, false}; }
};

struct Machine {
  host::RealClock clock;
  host::EventLoop loop{clock};
  host::PcHost pc_host{loop};
  Machine() {
    pc::set_host(&pc_host);
    pc::bios_set_video_mode(3);
    screen_state = ScreenState{};
    screen_state.video_memory = pc::video_segment(0xB800);
    config = default_config();
    sound_effects_active = 0;
  }
  ~Machine() { pc::set_host(nullptr); }

  void attach(pc::LineBackend* line) {
    pc::uart(kLinePort).attach(line);
    line_settings = LineSettings{kLinePort, 57600, 0, 8, 1, 1, 0};
    port_open(kLinePort, 57600, 0, 8, 1, 4096, 10240);
  }
  void detach() {
    port_close(kLinePort);
    pc::uart(kLinePort).attach(nullptr);
  }
  void wait_exit(host::ExecLine& child) {
    while (child.running()) pc::wait_for_event(pc::now_us() + 20'000);
  }
};

struct Line {
  host::ExecLine* exec = nullptr;
  std::unique_ptr<pc::LineBackend> top;
};

Line make_line(Machine& m, const std::string& command, bool paced, size_t flip_period) {
  auto exec = std::make_unique<host::ExecLine>(m.loop, command);
  if (!exec->open().empty()) std::exit(1);
  Line line;
  line.exec = exec.get();
  std::unique_ptr<pc::LineBackend> top = std::move(exec);
  if (flip_period) top = std::make_unique<FlippingLine>(std::move(top), flip_period);
  if (paced) top = std::make_unique<host::PacedLine>(m.loop, std::move(top));
  line.top = std::move(top);
  return line;
}

// Empty "in" and "out" folders, the file to send in "in".
void fresh_folders(const std::string& in, const std::string& out, const std::string& data) {
  for (const std::string& folder : {in, out}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  write_file(in + "/data.bin", data);
}

// Seconds for one file through the emulated PC to the line's last byte; 0
// when it came out different.
double ours(Machine& m, bool receiving, const std::string& dir, const std::string& data,
            const std::string& peer, bool paced, size_t flips) {
  const std::string in = dir + "/in", out = dir + "/out";
  fresh_folders(in, out, data);
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", out.c_str());
  const std::string command = receiving ? "cd '" + in + "' && exec sz -q data.bin 2>/dev/null"
                                        : "cd '" + out + "' && exec " + peer + " 2>/dev/null";
  Line line = make_line(m, command, paced, flips);
  bench::TrafficClock timed(std::move(line.top));
  m.attach(&timed);
  ZmPortLink link(kLinePort);
  const uint64_t start = bench::now_ns();
  if (receiving)
    batch_receive_files(kBatchZmodem, link);
  else
    batch_send_files(kBatchZmodem, {in + "/data.bin"}, link);
  m.wait_exit(*line.exec);
  const double seconds = static_cast<double>(timed.last_traffic_ns() - start) / 1e9;
  m.detach();
  return read_file(out + "/data.bin") == data ? seconds : 0;
}

double cpu_of(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of sz and rz in the last unpaced sz -> rz.
double reference_sz_cpu = 0, reference_rz_cpu = 0;

// sz -> rz: unpaced over one socketpair; paced through a relay on the
// event loop whose rz side is paced like the program's line.
double reference(Machine& m, const std::string& dir, const std::string& data, bool paced,
                 size_t flips) {
  const std::string in = dir + "/in", out = dir + "/out";
  fresh_folders(in, out, data);
  const auto start = Clock::now();
  if (!paced && !flips) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    const auto spawn = [&](int fd, const std::string& command) {
      const pid_t pid = fork();
      if (pid == 0) {
        // lrzsz's time-outs are alarms: nothing of ours may stay blocked
        // or ignored in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGALRM, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
        dup2(fd, 0);
        dup2(fd, 1);
        close(pair[0]);
        close(pair[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      return pid;
    };
    const pid_t sender =
        spawn(pair[0], "cd '" + in + "' && exec timeout 300 sz -q data.bin 2>/dev/null");
    const pid_t receiver = spawn(pair[1], "cd '" + out + "' && exec timeout 300 rz -q 2>/dev/null");
    close(pair[0]);
    close(pair[1]);
    rusage usage{};
    wait4(sender, nullptr, 0, &usage);
    reference_sz_cpu = cpu_of(usage);
    usage = rusage{};
    wait4(receiver, nullptr, 0, &usage);
    reference_rz_cpu = cpu_of(usage);
  } else {
    Line sender = make_line(m, "cd '" + in + "' && exec sz -q data.bin 2>/dev/null", false, flips);
    Line receiver = make_line(m, "cd '" + out + "' && exec rz -q 2>/dev/null", paced, 0);
    receiver.top->set_format(pc::LineFormat{57600, 8, 0, 1});
    uint8_t buffer[4096];
    while (sender.exec->running() || receiver.exec->running()) {
      bool moved = false;
      for (auto [from, to] : {std::pair{&sender, &receiver}, std::pair{&receiver, &sender}}) {
        const size_t room = std::min(sizeof buffer, to->top->write_room());
        const size_t got = room ? from->top->read(buffer, room) : 0;
        if (got) to->top->write(buffer, got), moved = true;
      }
      if (!moved) m.pc_host.pump(pc::now_us() + 2'000);
    }
  }
  const double seconds = seconds_since(start);
  return read_file(out + "/data.bin") == data ? seconds : 0;
}

// Real time in seconds, as `date +%s.%N` writes it: the peer's shell
// stamps its end with it.
double wall_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
double stamp_in(const std::string& path) {
  std::ifstream in(path);
  double stamp = -1;
  return in >> stamp ? stamp : -1;
}

// The only file of a folder, or "" (a received name may be folded).
std::string only_file(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!found.empty()) return "";
    found = entry.path();
  }
  return found;
}

struct UserRun {
  double transfer_s = 0;     // 0: failed or the file came out different
  double closing_s = 0;      // from the peer's end to the window gone
  double program_cpu_s = 0;  // the program's CPU from the start to the peer's end
  double peer_cpu_s = 0;     // the lrzsz peer's whole CPU
};

// The children's CPU seconds as the shell's `times` writes them (second
// line, user then system: "0m0.330000s 0m0.050000s").
double times_in(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  double total = 0;
  for (int i = 0; i < 2; ++i) {
    int minutes = 0;
    double seconds = 0;
    char m = 0, unit = 0;
    if (!(in >> minutes >> m >> seconds >> unit)) return -1;
    total += minutes * 60 + seconds;
  }
  return total;
}

// One file through the program as a user runs it. Drive C is `dir`/c;
// the peer works in `dir`/peer and stamps its end into `dir`/peer.done.
UserRun user_run(bool receiving, const std::string& dir, const std::string& data) {
  const std::string drive = dir + "/c", peer = dir + "/peer", done = dir + "/peer.done",
                    go = dir + "/go", peer_times = dir + "/peer.times";
  for (const std::string& folder : {drive, peer}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  std::filesystem::remove(done);
  std::filesystem::remove(go);
  std::filesystem::remove(peer_times);
  std::string command;
  if (receiving) {
    // sz waits for the word: the clock starts as it is given.
    if (mkfifo(go.c_str(), 0600) != 0) return {};
    write_file(peer + "/data.bin", data);
    command = "read word <'" + go + "'; cd '" + peer + "' && sz -q data.bin 2>/dev/null";
  } else {
    std::filesystem::create_directories(drive + "/UL");
    write_file(drive + "/UL/data.bin", data);
    command = "cd '" + peer + "' && rz -q 2>/dev/null";
  }
  // The end is stamped first: the CPU count comes after it.
  command += "; date +%s.%N >'" + done + "'; times >'" + peer_times + "'";
  zoka_bench::PtyProgram program(
      zoka_bench::program_path(),
      {"ZOKA_DRIVE_C=" + drive, "ZOKA_AUDIO=off", "ZOKA_COM3=exec:" + command});
  zoka_bench::ShownScreen screen;
  using std::chrono::milliseconds;
  if (!screen.watch_for(program, "ALT-Z", milliseconds(10'000))) return {};
  // Start-up ends with the modem set-up string; the screen settles.
  const double settle_until = wall_now() + 1.5;
  screen.watch(
      program, [&] { return wall_now() >= settle_until; }, milliseconds(5'000));
  double start = 0;
  double cpu_at_start = 0;
  std::string title;
  if (receiving) {
    title = "RECEPTION Z-MODEM";
    const int fd = open(go.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return {};
    cpu_at_start = program.cpu_seconds();
    start = wall_now();
    const bool said = write(fd, "go\n", 3) == 3;
    close(fd);
    if (!said) return {};
  } else {
    title = "ENVOI Z-MODEM";
    program.type("\x1b[5~");  // PgUp
    if (!screen.watch_for(program, "Protocole d'Envoi", milliseconds(5'000))) return {};
    program.type("z");
    if (!screen.watch_for(program, "sous Z-MODEM", milliseconds(5'000))) return {};
    program.type("data.bin");
    if (!screen.watch_for(program, "data.bin", milliseconds(5'000))) return {};
    cpu_at_start = program.cpu_seconds();
    start = wall_now();
    program.type("\r");
  }
  bool window_seen = false;
  double program_cpu = -1;
  const auto window_gone = [&] {
    const bool shown = screen.shows(title);
    window_seen |= shown;
    const bool peer_ended = stamp_in(done) > 0;
    if (peer_ended && program_cpu < 0) program_cpu = program.cpu_seconds() - cpu_at_start;
    return window_seen && !shown && peer_ended;
  };
  if (!screen.watch(program, window_gone, milliseconds(600'000))) return {};
  const double closed = wall_now();
  const double ended = stamp_in(done);
  const std::string file = receiving ? only_file(drive + "/DL") : peer + "/data.bin";
  if (file.empty() || read_file(file) != data) return {};
  return {ended - start, closed - ended, program_cpu, times_in(peer_times)};
}

size_t env_size(const char* name, size_t fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoul(text, nullptr, 10) : fallback;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int receiver_role(const char* dir) {
  Machine m;
  InheritedLine line(m.loop, 0);
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", dir);
  m.attach(&line);
  ZmPortLink link(kLinePort);
  const bool ok = batch_receive_files(kBatchZmodem, link);
  const uint64_t until = pc::now_us() + 1'000'000;
  while (pc::now_us() < until && port_tx_pending(kLinePort))
    pc::wait_for_event(pc::now_us() + 10'000);
  m.detach();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--receive-into") == 0) return receiver_role(argv[2]);
  const size_t mb = env_size("ZOKA_BENCH_MB", 100);
  const size_t paced_kb = env_size("ZOKA_BENCH_PACED_KB", 256);
  // One flip costs a turn-around: a bigger file makes their count steady.
  const size_t flip_kb = env_size("ZOKA_BENCH_FLIP_KB", 1024);
  const int rounds = static_cast<int>(std::max<size_t>(1, env_size("ZOKA_BENCH_ROUNDS", 3)));
  char pattern[] = "/tmp/zoka-zmbench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  char self[4096];
  const ssize_t self_length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (self_length <= 0) return 1;
  self[self_length] = 0;
  Machine m;

  if (mb > 0) {
    const std::string data = noise_bytes(mb * 1'000'000, 1);
    struct Way {
      const char* name;
      bool receiving;
      std::vector<double> seconds, ratio, closing, whole, program_cpu, peer_cpu;
    };
    Way ways[] = {{"sz -> zoka (automatic receive)", true, {}, {}, {}, {}, {}, {}},
                  {"zoka -> rz (PgUp, Z, the name)", false, {}, {}, {}, {}, {}, {}}};
    std::vector<double> ref, ref_sz_cpu, ref_rz_cpu;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
      const double lrzsz = reference(m, dir, data, false, 0);
      if (lrzsz <= 0) failed = true;
      ref.push_back(lrzsz);
      ref_sz_cpu.push_back(reference_sz_cpu);
      ref_rz_cpu.push_back(reference_rz_cpu);
      for (Way& way : ways) {
        const UserRun run = user_run(way.receiving, dir, data);
        if (run.transfer_s <= 0) {
          std::printf("  %s: failed or the file came out different\n", way.name);
          failed = true;
          continue;
        }
        way.seconds.push_back(run.transfer_s);
        way.ratio.push_back(lrzsz / run.transfer_s);
        way.closing.push_back(run.closing_s);
        way.whole.push_back(run.transfer_s + run.closing_s);
        way.program_cpu.push_back(run.program_cpu_s);
        way.peer_cpu.push_back(run.peer_cpu_s);
      }
    }
    const auto low = [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    };
    const auto high = [](const std::vector<double>& v) {
      return *std::max_element(v.begin(), v.end());
    };
    std::printf("unpaced %zu MB through the program, %d alternating rounds (MB/s, medians):\n", mb,
                rounds);
    std::printf("  sz -> rz (lrzsz alone)          %7.1f   %.2f s; CPU sz %.2f s, rz %.2f s\n",
                mb / median(ref), median(ref), median(ref_sz_cpu), median(ref_rz_cpu));
    for (const Way& way : ways) {
      if (way.seconds.empty()) continue;
      std::printf(
          "  %-31s %7.1f   ratio %.2f (range %.2f-%.2f); then the window's end %.2f s, the "
          "whole wait %.2f s\n",
          way.name, mb / median(way.seconds), median(way.ratio), low(way.ratio), high(way.ratio),
          median(way.closing), median(way.whole));
      std::printf("  %-31s %.2f s; CPU zoka %.2f s, %s %.2f s\n", "", median(way.seconds),
                  median(way.program_cpu), way.receiving ? "sz" : "rz", median(way.peer_cpu));
    }
    if (failed) std::printf("  SOME ROUNDS FAILED\n");
    std::fflush(stdout);
  }
  if (paced_kb > 0) {
    const size_t size = paced_kb * 1024;
    const size_t flips = size_t{1} << 20;
    const std::string random = noise_bytes(size, 2), text = text_data(size, false),
                      runs = text_data(size, true), flip_random = noise_bytes(flip_kb * 1024, 3);
    const std::string ourselves = "'" + std::string(self) + "' --receive-into .";
    struct Row {
      const char* name;
      const std::string* data;
      size_t flip_period;
      bool to_ourselves;
    };
    const Row rows[] = {
        {"random", &random, 0, false},
        {"text", &text, 0, false},
        {"text with long runs (RLE)", &runs, 0, true},
        {"random, 14 bit flips/MiB", &flip_random, flips / 14, false},
    };
    std::printf(
        "paced 57600 8N1, %zu KB (bit flips: %zu KB), medians of %d, efficiency (bytes / "
        "line capacity):\n",
        paced_kb, flip_kb, rounds);
    // Seconds to efficiency; a file that came out different counts 0.
    const auto efficiency = [](const std::string& data, double seconds) {
      return seconds > 0 ? data.size() / seconds / kPacedCps : 0;
    };
    for (const Row& row : rows) {
      std::vector<double> e, er;
      for (int round = 0; round < rounds; ++round) {
        e.push_back(efficiency(
            *row.data, ours(m, false, dir, *row.data, row.to_ourselves ? ourselves : "rz -q", true,
                            row.flip_period)));
        if (!row.to_ourselves)
          er.push_back(efficiency(*row.data, reference(m, dir, *row.data, true, row.flip_period)));
      }
      if (row.to_ourselves)
        std::printf("  %-28s zoka -> zoka %.3f\n", row.name, median(e));
      else
        std::printf("  %-28s zoka -> rz %.3f   sz -> rz %.3f\n", row.name, median(e), median(er));
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
