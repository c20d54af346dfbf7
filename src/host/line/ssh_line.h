// ssh:[user@]host[:port]: a shell channel with a pty ("ansi", 80 columns,
// the rows of the video mode), carrier while the channel is open. The
// whole call runs non-blocking from the event loop: TCP connection (names
// resolved off the loop), key exchange, the host key against known_hosts,
// authentication (agent, the user's keys, then a password), channel, pty,
// shell. An unknown host key and a password are asked on the terminal
// before the screen is taken over, else in the program's window
// (pc/line_question.h) when it answers questions; otherwise refused.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/line/call_line.h"
#include "host/net/ssh_host_key.h"
#include "host/net/ssh_library.h"
#include "host/net/ssh_target.h"
#include "host/net/tcp_connector.h"

namespace host {

class SshLine final : public CallLine {
 public:
  // `may_ask`: questions may be asked on the terminal (start-up, before
  // the screen is taken over); a line the modem dials asks in the program.
  SshLine(EventLoop& loop, SshTarget target, bool may_ask);
  ~SshLine() override;
  void place_call(Done done) override;

  size_t write_room() override;
  size_t write(const uint8_t* bytes, size_t count) override;
  void set_break(bool on) override;
  std::string describe() const override { return "ssh:" + describe_ssh_target(target_); }

  static constexpr const char* kTerminalType = "ansi";
  static constexpr size_t kMaxWriteChunk = 4096;

 private:
  enum class State {
    kIdle,
    kTcp,
    kHandshake,
    kAskingKey,  // the user is asked about an unknown host key
    kAuthNone,
    kAuthKey,
    kAskingPassword,
    kAuthPassword,
    kChannelOpen,
    kPty,
    kShell,
    kOpen,
    kEnded
  };
  void tcp_done(ConnectResult result);
  void step();
  void after_auth_none();
  bool try_password();
  // false: the call has failed; state_ says whether it waits for an answer.
  bool ask_about_key(const HostKeyCheck& check);
  void key_answer(bool yes, const std::string& refusal);
  void ask(const std::string& title, std::vector<std::string> lines, const std::string& prompt,
           bool secret, std::function<void(bool, std::string&)> answer);
  void pump() override;
  void hang_up() override;
  void update_events() override;
  void fail(CallFailure failure, const std::string& reason);
  void follow_rows();
  // Reads what libssh holds for both streams into the ring.
  void read_channel();
  static int data_arrived(ssh_session, ssh_channel, void*, uint32_t, int, void* line);
  std::string ssh_error() const;

  SshTarget target_;
  bool may_ask_;
  const SshLibrary* lib_ = nullptr;  // loaded by the call
  TcpConnector connector_;
  ssh_session session_ = nullptr;
  ssh_channel channel_ = nullptr;
  ssh_channel_callbacks_struct channel_calls_{};
  // A data packet came into libssh's buffers since the flag was cleared.
  bool arrived_ = false;
  int fd_ = -1;
  EventLoop::Id watch_ = 0;
  EventLoop::Id rows_hook_ = 0;
  State state_ = State::kIdle;
  unsigned auth_methods_ = 0;
  std::string password_;
  int rows_ = 0;
  uint64_t question_ = 0;  // the question posted to the program, 0: none
  LoopNudge nudge_{loop_};
};

}  // namespace host
