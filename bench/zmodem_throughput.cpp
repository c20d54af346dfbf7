// ZMODEM through the whole emulated PC (UART model, serial driver, frame
// layer) against lrzsz, next to lrzsz's own sz -> rz in the same run.
//   unpaced: ZOKA_BENCH_MB (default 100) MB of random data, both ways,
//            medians of 3, over socketpairs;
//   paced:   a line paced at 57600 bauds 8N1 (5760 characters a second):
//            efficiency = bytes / (seconds * 5760) on random data, text,
//            text with long runs (to a second copy of this program, whose
//            receiver offers run-length coding) and random data with 14
//            bit flips per MiB; ZOKA_BENCH_PACED_KB (default 256) KB each,
//            ZOKA_BENCH_FLIP_KB (default 1024) with the flips, medians of
//            ZOKA_BENCH_ROUNDS (default 3).
// Targets: unpaced at least half of lrzsz's rate each way; paced at least
// 0.975 on random data, 0.995 on text, above 1.0 on text with long runs,
// 0.93 with the bit flips. The closing beeps of a session are not counted.
// With 1024-byte subpackets and CRC-32 the line itself allows at most
// 0.968 on random data and 0.994 on text (docs/zmodem.md).
#include <signal.h>
#include <sys/socket.h>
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
#include "transfer/batch_protocols.h"
#include "transfer/batch_receive.h"
#include "transfer/batch_send_list.h"
#include "transfer/zmodem_port_link.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPacedCps = 5760.0;
constexpr int kLinePort = 1;
// Both sessions end with three beeps (3 x 500 ms and two 100 ms pauses):
// a prescribed wait, not counted.
constexpr double kEndBeeps_s = 1.7;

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
class FlippingLine final : public pc::LineBackend {
 public:
  FlippingLine(std::unique_ptr<pc::LineBackend> inner, size_t period)
      : inner_(std::move(inner)), period_(period) {}
  size_t read(uint8_t* buffer, size_t max) override {
    const size_t got = inner_->read(buffer, max);
    for (size_t i = 0; i < got; ++i)
      if (++received_ % period_ == 0) buffer[i] ^= 0x10;
    return got;
  }
  size_t write_room() override { return inner_->write_room(); }
  size_t write(const uint8_t* bytes, size_t count) override {
    std::vector<uint8_t> out(bytes, bytes + count);
    const size_t room = std::min(count, inner_->write_room());
    for (size_t i = 0; i < room; ++i)
      if (++sent_ % period_ == 0) out[i] ^= 0x10;
    return inner_->write(out.data(), room);
  }
  pc::ModemInputs modem_inputs() override { return inner_->modem_inputs(); }
  void set_modem_outputs(bool dtr, bool rts) override { inner_->set_modem_outputs(dtr, rts); }
  void set_format(const pc::LineFormat& format) override { inner_->set_format(format); }
  void set_break(bool on) override { inner_->set_break(on); }
  std::string describe() const override { return inner_->describe(); }

 private:
  std::unique_ptr<pc::LineBackend> inner_;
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

// Seconds for one file through the program; 0 when it came out different.
double ours(Machine& m, bool receiving, const std::string& dir, const std::string& data,
            const std::string& peer, bool paced, size_t flips) {
  const std::string in = dir + "/in", out = dir + "/out";
  fresh_folders(in, out, data);
  std::snprintf(config.download_dir, sizeof config.download_dir, "%s/", out.c_str());
  const std::string command = receiving ? "cd '" + in + "' && exec sz -q data.bin 2>/dev/null"
                                        : "cd '" + out + "' && exec " + peer + " 2>/dev/null";
  Line line = make_line(m, command, paced, flips);
  m.attach(line.top.get());
  ZmPortLink link(kLinePort);
  const auto start = Clock::now();
  if (receiving)
    batch_receive_files(kBatchZmodem, link);
  else
    batch_send_files(kBatchZmodem, {in + "/data.bin"}, link);
  m.wait_exit(*line.exec);
  const double seconds = seconds_since(start) - kEndBeeps_s;
  m.detach();
  return read_file(out + "/data.bin") == data ? seconds : 0;
}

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
    waitpid(sender, nullptr, 0);
    waitpid(receiver, nullptr, 0);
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
    std::vector<double> in, out, ref;
    for (int round = 0; round < 3; ++round) {
      ref.push_back(reference(m, dir, data, false, 0));
      in.push_back(ours(m, true, dir, data, "", false, 0));
      out.push_back(ours(m, false, dir, data, "rz -q", false, 0));
    }
    const double rate_ref = mb / median(ref), rate_in = mb / median(in),
                 rate_out = mb / median(out);
    std::printf("unpaced %zu MB, medians of 3 (MB/s):\n", mb);
    std::printf("  sz -> rz (lrzsz alone)   %7.1f\n", rate_ref);
    std::printf("  sz -> zoka               %7.1f   ratio %.2f\n", rate_in, rate_in / rate_ref);
    std::printf("  zoka -> rz               %7.1f   ratio %.2f\n", rate_out, rate_out / rate_ref);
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
