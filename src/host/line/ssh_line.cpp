#include "host/line/ssh_line.h"

#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/net/password_prompt.h"
#include "host/net/ssh_host_key.h"
#include "pc/host_window.h"
#include "pc/line_question.h"

namespace host {

namespace {

constexpr size_t kDeadWireRoom = 4096;
constexpr int kColumns = 80;
constexpr uint32_t kBreakMs = 250;

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

}  // namespace

SshLine::SshLine(EventLoop& loop, SshTarget target, bool may_ask)
    : CallLine(loop), target_(std::move(target)), may_ask_(may_ask), connector_(loop) {}

SshLine::~SshLine() {
  connector_.cancel();
  hang_up();
  wipe(password_);
}

void SshLine::place_call(Done done) {
  done_ = std::move(done);
  lib_ = library_calls<SshLibrary>();
  if (!lib_) return fail(CallFailure::kOther, library_missing<SshLibrary>());
  state_ = State::kTcp;
  connector_.start(target_.address, [this](ConnectResult result) { tcp_done(std::move(result)); });
}

std::string SshLine::ssh_error() const {
  return session_ ? lib_->ssh_get_error(session_) : "";
}

void SshLine::tcp_done(ConnectResult result) {
  if (!result.ok()) return fail(call_failure_of(result.failure), result.message);
  session_ = lib_->ssh_new();
  if (!session_) {
    close(result.fd);
    return fail(CallFailure::kOther, "libssh : session impossible");
  }
  // The user's own files, read where HOME says (tests and sandboxes set
  // it), and no ssh_config: what the line does depends on its value only.
  const std::string ssh_folder = home_folder() + "/.ssh";
  const std::string known_hosts = ssh_folder + "/known_hosts";
  const unsigned port = target_.address.port;
  const int no = 0;
  const socket_t fd = result.fd;
  lib_->ssh_options_set(session_, SSH_OPTIONS_HOST, target_.address.host.c_str());
  lib_->ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
  if (!target_.user.empty())
    lib_->ssh_options_set(session_, SSH_OPTIONS_USER, target_.user.c_str());
  lib_->ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
  lib_->ssh_options_set(session_, SSH_OPTIONS_SSH_DIR, ssh_folder.c_str());
  lib_->ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, known_hosts.c_str());
  lib_->ssh_options_set(session_, SSH_OPTIONS_FD, &fd);  // libssh owns and closes it now
  lib_->ssh_set_blocking(session_, 0);
  fd_ = result.fd;
  watch_ = loop_.watch_fd(fd_, POLLIN, [this](short) {
    if (state_ == State::kOpen) {
      pump();
    } else {
      step();
    }
  });
  state_ = State::kHandshake;
  step();
}

// Runs the call's stages until one has to wait for the server.
void SshLine::step() {
  for (;;) {
    int rc = SSH_OK;
    switch (state_) {
      case State::kHandshake: {
        rc = lib_->ssh_connect(session_);
        if (rc == SSH_AGAIN) return update_events();
        if (rc != SSH_OK) {
          return fail(CallFailure::kOther, "négociation SSH impossible : " + ssh_error());
        }
        const HostKeyCheck check = check_host_key(*lib_, session_, std::getenv(kSshAcceptVariable));
        if (!check.usable && !ask_about_key(check)) return;
        if (state_ == State::kAskingKey) return update_events();
        state_ = State::kAuthNone;
        break;
      }
      case State::kAskingKey:
      case State::kAskingPassword:
        return update_events();
      case State::kAuthNone:
        rc = lib_->ssh_userauth_none(session_, nullptr);
        if (rc == SSH_AUTH_AGAIN) return update_events();
        if (rc == SSH_AUTH_SUCCESS) {
          state_ = State::kChannelOpen;
          break;
        }
        if (rc == SSH_AUTH_ERROR) return fail(CallFailure::kOther, ssh_error());
        auth_methods_ = static_cast<unsigned>(lib_->ssh_userauth_list(session_, nullptr));
        if (auth_methods_ & SSH_AUTH_METHOD_PUBLICKEY) {
          state_ = State::kAuthKey;
        } else if (!try_password()) {
          return;
        }
        break;
      case State::kAuthKey:
        rc = lib_->ssh_userauth_publickey_auto(session_, nullptr, nullptr);
        if (rc == SSH_AUTH_AGAIN) return update_events();
        if (rc == SSH_AUTH_SUCCESS) {
          state_ = State::kChannelOpen;
        } else if (rc == SSH_AUTH_ERROR) {
          return fail(CallFailure::kOther, ssh_error());
        } else if (!try_password()) {
          return;
        }
        break;
      case State::kAuthPassword:
        rc = lib_->ssh_userauth_password(session_, nullptr, password_.c_str());
        if (rc == SSH_AUTH_AGAIN) return update_events();
        wipe(password_);
        if (rc != SSH_AUTH_SUCCESS) {
          return fail(CallFailure::kDenied, "mot de passe refusé");
        }
        state_ = State::kChannelOpen;
        break;
      case State::kChannelOpen:
        if (!channel_) {
          channel_ = lib_->ssh_channel_new(session_);
          if (channel_) {
            ssh_callbacks_init(&channel_calls_);
            channel_calls_.userdata = this;
            channel_calls_.channel_data_function = data_arrived;
            lib_->ssh_set_channel_callbacks(channel_, &channel_calls_);
          }
        }
        rc = channel_ ? lib_->ssh_channel_open_session(channel_) : SSH_ERROR;
        if (rc == SSH_AGAIN) return update_events();
        if (rc != SSH_OK) {
          return fail(CallFailure::kOther, "canal SSH refusé : " + ssh_error());
        }
        state_ = State::kPty;
        break;
      case State::kPty:
        rows_ = pc::server_rows();
        rc = lib_->ssh_channel_request_pty_size(channel_, kTerminalType, kColumns, rows_);
        if (rc == SSH_AGAIN) return update_events();
        if (rc != SSH_OK) {
          return fail(CallFailure::kOther, "terminal refusé : " + ssh_error());
        }
        state_ = State::kShell;
        break;
      case State::kShell:
        rc = lib_->ssh_channel_request_shell(channel_);
        if (rc == SSH_AGAIN) return update_events();
        if (rc != SSH_OK) {
          return fail(CallFailure::kOther, "shell refusé : " + ssh_error());
        }
        state_ = State::kOpen;
        // A change of the rows (status line, row mode) is told to the
        // server at once, not with the next bytes.
        rows_hook_ = loop_.add_pre_poll_hook([this](uint64_t) {
          follow_rows();
          return kNoDeadline;
        });
        return went_through();
      case State::kIdle:
      case State::kTcp:
      case State::kOpen:
      case State::kEnded:
        return;
    }
  }
}

// After the key-based methods: a password, when the server takes one and
// the line may ask for it. false: the call has failed.
bool SshLine::try_password() {
  if (!(auth_methods_ & SSH_AUTH_METHOD_PASSWORD)) {
    fail(CallFailure::kDenied,
         "connexion refusée : ni l'agent ni les clés de ~/.ssh ne sont acceptés");
    return false;
  }
  if (!may_ask_) {
    if (!pc::line_questions_answered()) {
      fail(CallFailure::kDenied,
           "mot de passe demandé et personne pour le saisir ; utilisez l'agent ou une clé");
      return false;
    }
    state_ = State::kAskingPassword;
    ask("Mot de passe SSH", {describe_ssh_target(target_)}, "Mot de passe :", true,
        [this](bool given, std::string& secret) {
          if (!given) return fail(CallFailure::kDenied, "mot de passe non donné");
          password_ = secret;
          state_ = State::kAuthPassword;
          step();
        });
    if (state_ == State::kAskingPassword) update_events();
    return false;
  }
  auto typed = ask_password("Mot de passe SSH pour " + describe_ssh_target(target_) + " : ");
  if (!typed) {
    fail(CallFailure::kDenied, "mot de passe demandé et aucun terminal pour le saisir");
    return false;
  }
  password_ = std::move(*typed);
  wipe(*typed);
  state_ = State::kAuthPassword;
  return true;
}

// On the terminal before the screen is taken over, else in the program.
bool SshLine::ask_about_key(const HostKeyCheck& check) {
  if (!check.askable) {
    fail(CallFailure::kRejected, check.refusal);
    return false;
  }
  const std::string server = describe_ssh_target(target_);
  if (may_ask_) {
    const auto yes = ask_yes_no("Clé d'hôte inconnue pour " + server + "\r\n  " + check.key_type +
                                " " + check.fingerprint + "\r\naccepter ? (O/N) ");
    if (!yes || !*yes) {
      fail(CallFailure::kRejected, check.refusal);
      return false;
    }
    const std::string error = remember_host_key(*lib_, session_);
    if (!error.empty()) fail(CallFailure::kOther, error);
    return error.empty();
  }
  if (!pc::line_questions_answered()) {
    fail(CallFailure::kRejected, check.refusal);
    return false;
  }
  const std::string refusal = check.refusal;
  state_ = State::kAskingKey;
  ask("Clé d'hôte inconnue",
      {"Serveur : " + server, "Type    : " + check.key_type, check.fingerprint,
       "Elle sera écrite dans ~/.ssh/known_hosts."},
      "accepter ? (O/N)", false,
      [this, refusal](bool yes, std::string&) { key_answer(yes, refusal); });
  return state_ == State::kAskingKey;
}

void SshLine::key_answer(bool yes, const std::string& refusal) {
  if (!yes) return fail(CallFailure::kRejected, refusal);
  const std::string error = remember_host_key(*lib_, session_);
  if (!error.empty()) return fail(CallFailure::kOther, error);
  state_ = State::kAuthNone;
  step();
}

void SshLine::ask(const std::string& title, std::vector<std::string> lines,
                  const std::string& prompt, bool secret,
                  std::function<void(bool, std::string&)> answer) {
  question_ =
      pc::ask_line_question({title, std::move(lines), prompt, secret},
                            [this, answer = std::move(answer)](bool yes, std::string& text) {
                              question_ = 0;
                              answer(yes, text);
                            });
  // Nobody to ask after all (another question waits): the call cannot go on.
  if (question_ == 0) return fail(CallFailure::kDenied, "question impossible : " + title);
  nudge_.nudge();  // the program looks at questions when it wakes up
}

void SshLine::pump() {
  if (state_ != State::kOpen || peer_gone_) return update_events();
  follow_rows();
  if (lib_->ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) lib_->ssh_blocking_flush(session_, 0);
  if (reading_) {
    read_channel();
  } else {
    maybe_buffered_ = true;
  }
  update_events();
}

// Either stream's read takes in every packet that has come, for both
// streams: the error stream's read may leave output in libssh with the
// socket already drained, so a round that took in a packet is followed by
// another until one takes in nothing.
void SshLine::read_channel() {
  maybe_buffered_ = false;
  do {
    arrived_ = false;
    for (;;) {
      auto span = rx_.writable_span();
      if (span.empty()) {
        maybe_buffered_ = true;  // libssh may hold more than the ring took
        return;
      }
      const uint32_t room = static_cast<uint32_t>(std::min<size_t>(span.size(), 65536));
      // The pty merges the shell's error output, but a server may still send
      // some apart: it is shown too, and never left to fill the window.
      int n = lib_->ssh_channel_read_nonblocking(channel_, span.data(), room, 0);
      const int out = n;
      if (n <= 0) n = lib_->ssh_channel_read_nonblocking(channel_, span.data(), room, 1);
      if (n > 0) {
        rx_.commit(static_cast<size_t>(n));
        continue;
      }
      const bool broken = (out < 0 && out != SSH_EOF) || (n < 0 && n != SSH_EOF);
      if (broken || lib_->ssh_channel_is_eof(channel_) || lib_->ssh_channel_is_closed(channel_)) {
        peer_gone_ = true;
        return;
      }
      break;
    }
  } while (arrived_);
}

// Only notes the packet: its bytes stay in libssh's buffer for the reads.
int SshLine::data_arrived(ssh_session, ssh_channel, void*, uint32_t, int, void* line) {
  static_cast<SshLine*>(line)->arrived_ = true;
  return 0;
}

void SshLine::follow_rows() {
  if (state_ != State::kOpen || peer_gone_) return;
  const int rows = pc::server_rows();
  if (rows == rows_) return;
  rows_ = rows;
  lib_->ssh_channel_change_pty_size(channel_, kColumns, rows_);
  update_events();
}

void SshLine::update_events() {
  if (!watch_) return;
  short events = 0;
  if (state_ == State::kAskingKey || state_ == State::kAskingPassword) {
    events = 0;  // the server waits while the user answers
  } else if (state_ != State::kOpen) {
    events = POLLIN;
  } else if (!peer_gone_) {
    if (reading_ && rx_.room() > 0) events |= POLLIN;
  }
  if (session_ && !peer_gone_ && (lib_->ssh_get_poll_flags(session_) & SSH_WRITE_PENDING)) {
    events |= POLLOUT;
  }
  loop_.set_events(watch_, events);
}

void SshLine::fail(CallFailure failure, const std::string& reason) {
  hang_up();
  report({failure, reason});
}

void SshLine::hang_up() {
  if (question_) pc::withdraw_line_question(question_);
  question_ = 0;
  if (rows_hook_) loop_.remove_pre_poll_hook(rows_hook_);
  rows_hook_ = 0;
  if (watch_) loop_.unwatch(watch_);
  watch_ = 0;
  if (channel_) lib_->ssh_channel_free(channel_);
  channel_ = nullptr;
  if (session_) {
    lib_->ssh_disconnect(session_);
    lib_->ssh_free(session_);
  }
  session_ = nullptr;
  fd_ = -1;
  peer_gone_ = true;
  state_ = State::kEnded;
}

size_t SshLine::write_room() {
  if (state_ != State::kOpen || peer_gone_) return kDeadWireRoom;
  if (lib_->ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) return 0;
  return std::min<size_t>(lib_->ssh_channel_window_size(channel_), kMaxWriteChunk);
}

size_t SshLine::write(const uint8_t* bytes, size_t count) {
  if (state_ != State::kOpen || peer_gone_) return count;  // a dead wire
  const size_t n = std::min(count, write_room());
  if (n == 0) return 0;
  arrived_ = false;
  if (lib_->ssh_channel_write(channel_, bytes, static_cast<uint32_t>(n)) < 0) {
    peer_gone_ = true;
    update_events();
    return count;
  }
  // A write that waited (a key exchange) may have taken packets in.
  if (arrived_) maybe_buffered_ = true;
  update_events();
  return n;
}

void SshLine::set_break(bool on) {
  if (on && state_ == State::kOpen && !peer_gone_) {
    lib_->ssh_channel_request_send_break(channel_, kBreakMs);
  }
}

}  // namespace host
