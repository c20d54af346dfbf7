// The program on the host terminal: keys in (raw mode, decoded into PC
// keys for the emulated keyboard), the emulated screen out (drawn at most
// at frame rate, only what changed). The screen is taken lazily: until
// the emulated screen first shows something, the host terminal keeps its
// normal screen and DOS standard output goes to the host's stdout, so
// that start-up messages stay readable; afterwards the alternate screen
// is used and standard output goes through the BIOS teletype. On stop the
// host terminal is restored and the last picture is left in its normal
// screen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/event_loop.h"
#include "host/terminal/cast_file.h"
#include "host/terminal/cast_writer.h"
#include "host/terminal/colours.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/mosaic_glyphs.h"
#include "host/terminal/screen_renderer.h"

namespace host {

class TerminalFrontend {
 public:
  struct Options {
    int in_fd = 0;
    int out_fd = 1;
    uint64_t frame_interval_us = 1'000'000 / 60;
    ColourDepth depth = colour_depth_from_environment();
    bool sextants = sextants_from_environment();
    // A recording of the session from the start (ZOKA_CAST): the file
    // wanted, a numbered name beside it when that one is taken.
    std::string cast_path = cast_path_from_environment();
    // Where recordings started by the key go; empty: the current folder
    // at start.
    std::string cast_folder;
    size_t cast_capacity = CastWriter::kDefaultCapacity;
  };

  TerminalFrontend(EventLoop& loop, Options options);
  ~TerminalFrontend();
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  // Raw mode, signal handlers, key and frame watchers. Fails (with a
  // one-line reason) when the output is not a terminal.
  bool start(std::string& error);
  // Restores the host terminal; idempotent. Also run at exit().
  void stop();
  bool screen_taken() const { return screen_taken_; }

  // Draws what changed now, without waiting for the next frame.
  void flush();

  // Hook for the mouse driver: reports decoded from the terminal.
  void set_mouse_sink(KeyDecoder::MouseSink sink) { decoder_.set_mouse_sink(std::move(sink)); }
  void set_mouse_reporting(bool on);

  // A child program gets the host terminal as it was before the program
  // started (normal screen, its own modes); taking it back sets the modes
  // again and redraws the whole picture.
  void give_terminal_to_child();
  void take_terminal_back();
  int in_fd() const { return options_.in_fd; }
  int out_fd() const { return options_.out_fd; }
  // A copied block for the host terminal's clipboard (OSC 52), while the
  // screen is the program's.
  void offer_clipboard(std::string_view cp437_text);

  // Session recording (asciinema v2): what is written to the host
  // terminal from here on, with its timing and the window's changes. The
  // program's key switches it through pc/session_recording.h.
  // `wanted` empty: a new name of its own in the recordings' folder.
  bool start_recording(const std::string& wanted, std::string& path, std::string& error);
  // The same on a descriptor already open (a file, or a pipe to a program
  // that streams the session), which the recording then owns.
  void record_to(int fd, const std::string& name);
  bool recording_in_gap() const { return cast_ && cast_->in_gap(); }
  // Stops the recording; false (with `error`) when it lost output or could
  // not be written whole.
  bool stop_recording(std::string& error);
  bool recording() const { return cast_ != nullptr; }
  const std::string& recording_path() const { return cast_file_; }

 private:
  uint64_t before_poll(uint64_t now_us);
  uint64_t draw_when_due(uint64_t now_us);
  void take_screen();
  void draw();
  void on_input(short revents);
  void input_gone();
  void schedule_decoder_timer();
  void on_signals();
  void read_host_size();
  void emit(const std::string& bytes);
  // While recording: the next deadline to look whether a gap has closed.
  uint64_t recording_deadline(uint64_t now_us);
  // At stop: the recordings given the time to reach the disk, and where
  // the running one went said on stderr.
  void close_recordings_at_exit();

  EventLoop& loop_;
  Options options_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  Frame last_seen_;  // before the take-over: the last picture found blank
  bool started_ = false;
  bool screen_taken_ = false;
  bool input_paused_ = false;
  bool input_is_tty_ = false;
  bool given_to_child_ = false;
  uint64_t next_frame_us_ = 0;
  EventLoop::Id input_watch_ = 0;
  EventLoop::Id hook_ = 0;
  EventLoop::Id wake_handler_ = 0;
  EventLoop::Id decoder_timer_ = 0;
  uint64_t decoder_timer_at_ = kNoDeadline;
  std::string out_;
  std::unique_ptr<CastWriter> cast_;
  std::vector<std::unique_ptr<CastWriter>> cast_finishing_;  // stopped, still writing
  std::string cast_file_;
  std::string cast_folder_;
  void (*host_stdout_writer_)(const char*) = nullptr;  // given back at stop
};

}  // namespace host
