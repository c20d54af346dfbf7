#include "host/terminal/terminal_frontend.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/system_error_text.h"
#include "host/terminal/exit_picture.h"
#include "host/terminal/host_tty.h"
#include "host/terminal/osc52.h"
#include "host/terminal/teletype_stdout.h"
#include "host/terminal/terminal_signals.h"
#include "pc/clipboard.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/session_recording.h"
#include "pc/video.h"

namespace host {
namespace {

// Keys that one read may bring at most: the rest waits in the host
// terminal until the program has taken some (nothing typed is lost).
constexpr size_t kReadChunk = 256;
constexpr size_t kKeysKeptFree = 8;
// While a recording is in a gap, how often to look whether the disk has
// caught up.
constexpr uint64_t kGapCheckUs = 50'000;
// At exit, how long the recordings may take to reach the disk.
constexpr int kRecordingCloseWaitMs = 5000;
// Left at the end of a recording, so that a player's terminal is left
// with its usual colours and cursor.
constexpr char kRecordingEnd[] = "\x1b[0m\x1b[?25h\x1b[0 q";

TerminalFrontend* g_active = nullptr;
bool g_atexit_registered = false;

// What went wrong with a recording, for the user; empty when nothing.
std::string recording_trouble(const CastWriter& writer) {
  if (const int error = writer.write_error(); error != 0)
    return "erreur d'écriture : " + system_error_text(error);
  if (const uint64_t lost = writer.bytes_left_out(); lost != 0)
    return std::to_string(lost) + " octets de l'affichage manquent (disque trop lent)";
  return "";
}

void stop_active_frontend() {
  if (g_active != nullptr) g_active->stop();
}

void offer_to_active_frontend(std::string_view cp437_text) {
  if (g_active != nullptr) g_active->offer_clipboard(cp437_text);
}

pc::RecordingChange switch_active_recording() {
  pc::RecordingChange change;
  if (g_active == nullptr) return change;
  if (g_active->recording()) {
    change.result = pc::RecordingChange::Result::kStopped;
    change.path = g_active->recording_path();
    g_active->stop_recording(change.detail);
    return change;
  }
  const bool started = g_active->start_recording("", change.path, change.detail);
  change.result =
      started ? pc::RecordingChange::Result::kStarted : pc::RecordingChange::Result::kFailed;
  return change;
}

size_t key_room() {
  const size_t pending = pc::pending_key_events();
  const size_t free = pc::kKeyEventQueueSize - pending;
  return free > kKeysKeptFree ? free - kKeysKeptFree : 0;
}

}  // namespace

TerminalFrontend::TerminalFrontend(EventLoop& loop, Options options)
    : loop_(loop),
      options_(options),
      decoder_([](const PcKey& key) {
        pc::keyboard_event(key.scan_code, key.character, key.shift_flags);
      }),
      renderer_(options.depth, options.sextants) {
  decoder_.set_linux_console(KeyDecoder::linux_console_from_environment());
}

TerminalFrontend::~TerminalFrontend() {
  stop();
}

bool TerminalFrontend::start(std::string& error) {
  if (started_) return true;
  if (g_active != nullptr) {
    error = "le terminal est déjà pris par un autre affichage";
    return false;
  }
  if (!tty_enter_raw(options_.in_fd, options_.out_fd, error)) return false;
  started_ = true;
  g_active = this;
  pc::set_clipboard_writer(offer_to_active_frontend);
  pc::set_recording_switch(switch_active_recording);
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(stop_active_frontend);
  }
  install_terminal_signals(loop_);
  input_is_tty_ = ::isatty(options_.in_fd);
  read_host_size();
  last_seen_ = Frame{};  // matches no picture: the first look decides
  cast_folder_ = options_.cast_folder;
  if (cast_folder_.empty()) {
    char folder[4096];
    if (::getcwd(folder, sizeof folder) != nullptr) cast_folder_ = folder;
  }
  if (!options_.cast_path.empty()) {
    std::string path, cast_error;
    if (!start_recording(options_.cast_path, path, cast_error))
      std::fprintf(stderr, "zoka: ZOKA_CAST : %s\n", cast_error.c_str());
  }
  input_watch_ =
      loop_.watch_fd(options_.in_fd, POLLIN, [this](short revents) { on_input(revents); });
  hook_ = loop_.add_pre_poll_hook([this](uint64_t now_us) { return before_poll(now_us); });
  wake_handler_ = loop_.add_wake_handler([this] { on_signals(); });
  return true;
}

void TerminalFrontend::stop() {
  if (!started_) return;
  started_ = false;
  if (g_active == this) {
    g_active = nullptr;
    pc::set_clipboard_writer(nullptr);
    pc::set_recording_switch(nullptr);
  }
  if (input_watch_ != 0) loop_.unwatch(input_watch_);
  loop_.remove_pre_poll_hook(hook_);
  loop_.remove_wake_handler(wake_handler_);
  if (decoder_timer_ != 0) loop_.cancel_timer(decoder_timer_);
  input_watch_ = hook_ = wake_handler_ = decoder_timer_ = 0;
  std::string picture;
  if (screen_taken_) picture = exit_picture(capture_frame(), renderer_.host_cols(), options_.depth);
  tty_restore();
  remove_terminal_signals();
  if (!picture.empty()) emit(picture);
  if (screen_taken_) pc::set_stdout_writer(host_stdout_writer_);
  screen_taken_ = false;
  close_recordings_at_exit();
}

bool TerminalFrontend::start_recording(const std::string& wanted, std::string& path,
                                       std::string& error) {
  if (cast_) {
    error = "un enregistrement est déjà en cours";
    return false;
  }
  const std::string name =
      wanted.empty() ? cast_folder_ + "/" + cast_file_name(loop_.clock().wall_time()) : wanted;
  const int fd = create_cast_file(name, path, error);
  if (fd < 0) return false;
  record_to(fd, path);
  return true;
}

void TerminalFrontend::record_to(int fd, const std::string& name) {
  if (cast_) cast_finishing_.push_back(std::move(cast_));
  CastHeader header;
  header.cols = renderer_.host_cols();
  header.rows = renderer_.host_rows();
  header.timestamp = loop_.clock().wall_time();
  if (const char* term = std::getenv("TERM")) header.term = term;
  cast_ = std::make_unique<CastWriter>(fd, header, loop_.now_us(), options_.cast_capacity);
  cast_file_ = name;
  renderer_.invalidate();  // the recording begins with the whole picture
}

bool TerminalFrontend::stop_recording(std::string& error) {
  if (!cast_) return true;
  cast_->output(loop_.now_us(), kRecordingEnd);
  const bool whole = cast_->finish(0);
  error = recording_trouble(*cast_);
  // Still writing: waited for at exit, never here.
  if (!whole) cast_finishing_.push_back(std::move(cast_));
  cast_.reset();
  cast_file_.clear();
  return error.empty();
}

void TerminalFrontend::close_recordings_at_exit() {
  const std::string path = cast_file_;
  const bool running = cast_ != nullptr;
  if (running) {
    cast_->output(loop_.now_us(), kRecordingEnd);
    cast_finishing_.push_back(std::move(cast_));
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecordingCloseWaitMs);
  std::string trouble;
  for (auto& writer : cast_finishing_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const bool whole = writer->finish(static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (writer == cast_finishing_.back() && running) {
      trouble = recording_trouble(*writer);
      if (!whole && trouble.empty()) trouble = "le disque n'a pas tout pris à temps";
    }
  }
  cast_finishing_.clear();
  cast_file_.clear();
  if (!running) return;
  if (trouble.empty())
    std::fprintf(stderr, "zoka: session enregistrée dans %s\n", path.c_str());
  else
    std::fprintf(stderr, "zoka: session enregistrée dans %s (%s)\n", path.c_str(), trouble.c_str());
}

void TerminalFrontend::offer_clipboard(std::string_view cp437_text) {
  if (!screen_taken_ || given_to_child_) return;
  const std::string sequence = osc52_sequence(cp437_text);
  if (!sequence.empty()) emit(sequence);
}

void TerminalFrontend::emit(const std::string& bytes) {
  write_fully(options_.out_fd, bytes.data(), bytes.size());
}

void TerminalFrontend::read_host_size() {
  const int cols = renderer_.host_cols(), rows = renderer_.host_rows();
  struct winsize size {};
  if (::ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    renderer_.set_host_size(size.ws_col, size.ws_row);
  else
    renderer_.set_host_size(pc::video_state().columns, pc::video_state().rows);
  pc::set_host_window_rows(renderer_.host_rows());
  if (cast_ && (cols != renderer_.host_cols() || rows != renderer_.host_rows()))
    cast_->resize(loop_.now_us(), renderer_.host_cols(), renderer_.host_rows());
}

void TerminalFrontend::take_screen() {
  std::fflush(stdout);  // what start-up printed comes before the picture
  tty_enter_alternate_screen();
  screen_taken_ = true;
  host_stdout_writer_ = pc::stdout_writer();
  pc::set_stdout_writer(teletype_stdout_writer);
  renderer_.invalidate();
}

void TerminalFrontend::draw() {
  out_.clear();
  renderer_.render(capture_frame(), out_);
  emit(out_);
  if (cast_) cast_->output(loop_.now_us(), out_);
}

// A gap in the recording closes with the whole picture drawn again.
uint64_t TerminalFrontend::recording_deadline(uint64_t now_us) {
  if (!cast_ || !cast_->in_gap()) return kNoDeadline;
  if (cast_->gap_closed()) {
    renderer_.invalidate();
    return kNoDeadline;
  }
  return now_us + kGapCheckUs;
}

uint64_t TerminalFrontend::before_poll(uint64_t now_us) {
  if (given_to_child_) return kNoDeadline;
  const uint64_t recording = recording_deadline(now_us);
  return std::min(recording, draw_when_due(now_us));
}

uint64_t TerminalFrontend::draw_when_due(uint64_t now_us) {
  if (input_paused_ && key_room() > 0) {
    input_paused_ = false;
    loop_.set_events(input_watch_, POLLIN);
  }
  if (!screen_taken_) {
    if (video_matches(last_seen_)) return kNoDeadline;
    last_seen_ = capture_frame();
    if (is_blank(last_seen_)) return kNoDeadline;
    take_screen();
  } else if (renderer_.has_drawn() && video_matches(renderer_.drawn()) &&
             !renderer_.rows_shown_changed(renderer_.drawn())) {
    return kNoDeadline;
  } else if (renderer_.has_drawn() && now_us < next_frame_us_) {
    return next_frame_us_;
  }
  draw();
  next_frame_us_ = now_us + options_.frame_interval_us;
  return kNoDeadline;
}

void TerminalFrontend::flush() {
  if (!started_) return;
  before_poll(kNoDeadline - 1);
}

void TerminalFrontend::on_input(short revents) {
  if ((revents & POLLIN) == 0) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) input_gone();
    return;
  }
  const size_t room = key_room();
  if (room == 0) {
    input_paused_ = true;
    loop_.set_events(input_watch_, 0);
    return;
  }
  uint8_t bytes[kReadChunk];
  const ssize_t n = ::read(options_.in_fd, bytes, room < sizeof bytes ? room : sizeof bytes);
  if (n > 0) {
    decoder_.feed(bytes, static_cast<size_t>(n), loop_.now_us());
    schedule_decoder_timer();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_gone();
  }
}

// The end of the input: a terminal that went away is a hang-up; a pipe
// that ended just has no more keys.
void TerminalFrontend::input_gone() {
  loop_.unwatch(input_watch_);
  input_watch_ = 0;
  input_paused_ = false;
  if (input_is_tty_) ::raise(SIGHUP);
}

void TerminalFrontend::schedule_decoder_timer() {
  const uint64_t deadline = decoder_.deadline_us();
  if (deadline == decoder_timer_at_) return;
  if (decoder_timer_ != 0) loop_.cancel_timer(decoder_timer_);
  decoder_timer_ = 0;
  decoder_timer_at_ = deadline;
  if (deadline == KeyDecoder::kNoDeadline) return;
  decoder_timer_ = loop_.add_timer(deadline, [this] {
    decoder_timer_ = 0;
    decoder_timer_at_ = kNoDeadline;
    decoder_.expire(loop_.now_us());
    schedule_decoder_timer();
  });
}

void TerminalFrontend::on_signals() {
  const TerminalSignalEvents events = take_terminal_signal_events();
  // While a child has the terminal its modes are the child's; ours come
  // back when the terminal is taken back.
  if (events.continued && !given_to_child_) {
    tty_reenter_raw();
    renderer_.invalidate();
  }
  if (events.window_changed) read_host_size();
}

void TerminalFrontend::give_terminal_to_child() {
  if (!started_ || given_to_child_) return;
  flush();
  given_to_child_ = true;
  if (input_watch_ != 0) loop_.set_events(input_watch_, 0);
  tty_restore();
}

void TerminalFrontend::take_terminal_back() {
  if (!started_ || !given_to_child_) return;
  given_to_child_ = false;
  tty_reenter_raw();
  read_host_size();
  renderer_.invalidate();
  if (input_watch_ != 0 && !input_paused_) loop_.set_events(input_watch_, POLLIN);
  flush();
}

void TerminalFrontend::set_mouse_reporting(bool on) {
  if (started_) tty_set_mouse_reporting(on);
}

}  // namespace host
