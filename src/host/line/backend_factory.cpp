#include "host/line/backend_factory.h"

#include <cstdio>
#include <cstdlib>

#include "host/line/exec_line.h"
#include "host/line/listen_line.h"
#include "host/line/loop_line.h"
#include "host/line/paced_line.h"
#include "host/line/pty_line.h"
#include "host/line/recalling_line.h"
#include "host/line/rlogin_line.h"
#include "host/line/socket_line.h"
#include "host/line/ssh_line.h"
#include "host/line/tty_line.h"
#include "host/line/ws_line.h"
#include "host/modem/hayes_modem.h"
#include "host/modem/kxtel_line.h"
#include "host/modem/minitel_device.h"
#include "pc/uart.h"

namespace host {

namespace {

constexpr char kUsage[] =
    "ce n'est pas une ligne (modem, /dev/..., tty:CHEMIN, telnet:HÔTE[:PORT], tcp:HÔTE:PORT, "
    "listen:[ADRESSE:]PORT, ssh:[UTILISATEUR@]HÔTE[:PORT], rlogin:[UTILISATEUR@]HÔTE[:PORT], "
    "ws://HÔTE/CHEMIN, pty[:LIEN], "
    "exec:COMMANDE, loop, kxtel, minitel, none)";

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

ParsedBackend choice_of(BackendChoice choice) {
  return {std::move(choice), ""};
}
ParsedBackend error_of(std::string error) {
  return {std::nullopt, std::move(error)};
}

ParsedBackend parse_network(std::string_view rest, BackendChoice::Kind kind) {
  // telnet has its usual port; tcp has none, so it must be given.
  const bool telnet = kind == BackendChoice::Kind::kTelnet;
  auto address = parse_net_address(rest, telnet ? 23 : 0);
  if (!address) return error_of("il faut un hôte et un port (HÔTE:PORT)");
  if (address->port == 0) return error_of("il faut un port (tcp:HÔTE:PORT)");
  BackendChoice choice;
  choice.kind = kind;
  choice.address = *address;
  return choice_of(choice);
}

// A connection made at start, which the program may call again.
std::unique_ptr<pc::LineBackend> recalling(EventLoop& loop, std::unique_ptr<pc::LineBackend> line,
                                           uint64_t call_timeout_us, RecallingLine::Placer placer) {
  return std::make_unique<RecallingLine>(loop, std::move(line), std::move(placer), call_timeout_us);
}

std::unique_ptr<pc::LineBackend> placed(std::unique_ptr<CallLine> line,
                                        RecallingLine::CallDone done) {
  line->place_call([done = std::move(done)](const CallOutcome& outcome) {
    done(outcome.reason, outcome.failure == CallFailure::kRefused);
  });
  return line;
}

}  // namespace

namespace {

ParsedBackend parse_backend_kind(std::string_view value) {
  BackendChoice choice;
  if (value.empty() || value == "modem") return choice_of(choice);
  if (value == "none") {
    choice.kind = BackendChoice::Kind::kNone;
    return choice_of(choice);
  }
  if (value == "loop") {
    choice.kind = BackendChoice::Kind::kLoop;
    return choice_of(choice);
  }
  if (value == "kxtel" || value == "minitel") {
    choice.kind = value == "kxtel" ? BackendChoice::Kind::kKxtel : BackendChoice::Kind::kMinitel;
    return choice_of(choice);
  }
  if (value == "pty" || starts_with(value, "pty:")) {
    choice.kind = BackendChoice::Kind::kPty;
    choice.path = std::string(value.substr(value.size() > 3 ? 4 : 3));
    if (value.size() > 3 && choice.path.empty())
      return error_of("il faut le chemin du lien (pty:LIEN)");
    return choice_of(choice);
  }
  if (starts_with(value, "/dev/") || starts_with(value, "tty:")) {
    choice.kind = BackendChoice::Kind::kTty;
    choice.path = std::string(starts_with(value, "tty:") ? value.substr(4) : value);
    if (choice.path.empty())
      return error_of("il faut le chemin du périphérique (tty:/dev/ttyUSB0)");
    return choice_of(choice);
  }
  if (starts_with(value, "telnet:"))
    return parse_network(value.substr(7), BackendChoice::Kind::kTelnet);
  if (starts_with(value, "tcp:")) return parse_network(value.substr(4), BackendChoice::Kind::kTcp);
  if (starts_with(value, "listen:")) {
    auto address = parse_listen_address(value.substr(7));
    if (!address)
      return error_of("il faut un port, ou une adresse numérique et un port (listen:4000)");
    choice.kind = BackendChoice::Kind::kListen;
    choice.address = *address;
    return choice_of(choice);
  }
  if (starts_with(value, "ssh:")) {
    auto target = parse_ssh_target(value.substr(4));
    if (!target)
      return error_of(
          "il faut un hôte, avec utilisateur et port au besoin (ssh:UTILISATEUR@HÔTE:PORT)");
    choice.kind = BackendChoice::Kind::kSsh;
    choice.ssh = *target;
    return choice_of(choice);
  }
  if (starts_with(value, "rlogin:")) {
    auto target = parse_ssh_target(value.substr(7), 513);
    if (!target)
      return error_of(
          "il faut un hôte, avec utilisateur et port au besoin (rlogin:UTILISATEUR@HÔTE:PORT)");
    choice.kind = BackendChoice::Kind::kRlogin;
    choice.ssh = *target;
    return choice_of(choice);
  }
  if (starts_with(value, "ws://") || starts_with(value, "wss://")) {
    auto url = parse_ws_url(value);
    if (!url) return error_of("ce n'est pas une adresse WebSocket (ws://HÔTE[:PORT]/CHEMIN)");
    choice.kind = BackendChoice::Kind::kWs;
    choice.ws = *url;
    return choice_of(choice);
  }
  if (starts_with(value, "exec:")) {
    choice.kind = BackendChoice::Kind::kExec;
    choice.command = std::string(value.substr(5));
    if (choice.command.find_first_not_of(" \t") == std::string::npos) {
      return error_of("il faut une commande (exec:COMMANDE)");
    }
    return choice_of(choice);
  }
  return error_of(kUsage);
}

}  // namespace

namespace {

// "VALUE#utf-8": the suffix is taken off when it names a set.
std::optional<pc::LineCharset> take_charset_suffix(std::string_view& value) {
  const size_t hash = value.rfind('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const auto charset = pc::charset_named(value.substr(hash + 1));
  if (charset) value = value.substr(0, hash);
  return charset;
}

}  // namespace

ParsedBackend parse_backend_value(std::string_view value) {
  const std::optional<pc::LineCharset> charset = take_charset_suffix(value);
  ParsedBackend parsed = parse_backend_kind(value);
  if (parsed.choice) parsed.choice->charset = charset;
  return parsed;
}

OpenedBackend open_backend(EventLoop& loop, const BackendChoice& choice, bool pacing,
                           uint64_t connect_timeout_us) {
  OpenedBackend opened;
  switch (choice.kind) {
    case BackendChoice::Kind::kNone:
      return opened;
    case BackendChoice::Kind::kModem:
      opened.backend = std::make_unique<HayesModem>(loop);
      break;
    case BackendChoice::Kind::kLoop:
      opened.backend = std::make_unique<LoopLine>(loop);
      break;
    case BackendChoice::Kind::kKxtel:
      opened.backend = std::make_unique<KxtelLine>(loop);
      break;
    case BackendChoice::Kind::kMinitel:
      opened.backend = std::make_unique<MinitelDevice>(loop);
      break;
    case BackendChoice::Kind::kTty: {
      auto line = std::make_unique<TtyLine>(loop, choice.path);
      opened.error = line->open();
      opened.backend = std::move(line);
      break;
    }
    case BackendChoice::Kind::kTelnet:
    case BackendChoice::Kind::kTcp: {
      const bool telnet = choice.kind == BackendChoice::Kind::kTelnet;
      const std::string name = (telnet ? "telnet:" : "tcp:") + choice.address.host + ":" +
                               std::to_string(choice.address.port);
      auto line = std::make_unique<SocketLine>(loop, name, telnet);
      opened.error = line->connect(choice.address, connect_timeout_us);
      const NetAddress address = choice.address;
      opened.backend = recalling(loop, std::move(line), connect_timeout_us,
                                 [&loop, name, telnet, address](RecallingLine::CallDone done) {
                                   auto again = std::make_unique<SocketLine>(loop, name, telnet);
                                   again->start_connect(address, done);
                                   return again;
                                 });
      break;
    }
    case BackendChoice::Kind::kPty: {
      auto line = std::make_unique<PtyLine>(loop, choice.path);
      opened.error = line->open();
      opened.notice = line->describe();
      opened.backend = std::move(line);
      break;
    }
    case BackendChoice::Kind::kListen: {
      auto line = std::make_unique<ListenLine>(loop, choice.address);
      opened.error = line->open();
      opened.notice = line->describe();
      opened.backend = std::move(line);
      break;
    }
    case BackendChoice::Kind::kSsh: {
      // Before the screen is taken over: a password may be asked.
      auto line = std::make_unique<SshLine>(loop, choice.ssh, true);
      opened.error = wait_for_call(loop, *line, connect_timeout_us);
      const SshTarget target = choice.ssh;
      // Called again, no password can be asked on the terminal: the
      // screen is the program's.
      opened.backend =
          recalling(loop, std::move(line), connect_timeout_us, [&loop, target](auto done) {
            return placed(std::make_unique<SshLine>(loop, target, false), std::move(done));
          });
      break;
    }
    case BackendChoice::Kind::kRlogin: {
      auto line = std::make_unique<RloginLine>(loop, choice.ssh);
      opened.error = line->connect(connect_timeout_us);
      const SshTarget target = choice.ssh;
      opened.backend = recalling(loop, std::move(line), connect_timeout_us,
                                 [&loop, target](RecallingLine::CallDone done) {
                                   auto again = std::make_unique<RloginLine>(loop, target);
                                   again->start_connect(target.address, done);
                                   return again;
                                 });
      break;
    }
    case BackendChoice::Kind::kWs: {
      auto line = std::make_unique<WsLine>(loop, choice.ws);
      opened.error = wait_for_call(loop, *line, connect_timeout_us);
      const WsUrl url = choice.ws;
      opened.backend =
          recalling(loop, std::move(line), connect_timeout_us, [&loop, url](auto done) {
            return placed(std::make_unique<WsLine>(loop, url), std::move(done));
          });
      break;
    }
    case BackendChoice::Kind::kExec: {
      auto line = std::make_unique<ExecLine>(loop, choice.command);
      opened.error = line->open();
      opened.backend = std::move(line);
      break;
    }
  }
  if (!opened.error.empty()) {
    opened.backend.reset();
    opened.notice.clear();
    return opened;
  }
  if (opened.backend) {
    std::optional<pc::LineCharset> chosen = choice.charset;
    if (!chosen)
      if (const char* name = std::getenv("ZOKA_CHARSET"); name && *name)
        chosen = pc::charset_named(name);
    const bool ssh = choice.kind == BackendChoice::Kind::kSsh;
    opened.backend->set_text_charset(
        chosen.value_or(ssh ? pc::LineCharset::kUtf8 : pc::LineCharset::kCp437));
    if (choice.kind == BackendChoice::Kind::kModem)
      static_cast<HayesModem*>(opened.backend.get())->choose_charset(chosen);
  }
  if (pacing) opened.backend = std::make_unique<PacedLine>(loop, std::move(opened.backend));
  return opened;
}

namespace {
bool pacing_asked() {
  const char* pacing_value = std::getenv("ZOKA_PACING");
  return pacing_value && std::string_view(pacing_value) == "1";
}
}  // namespace

std::unique_ptr<pc::LineBackend> open_line_value(EventLoop& loop, std::string_view value,
                                                 std::string& error) {
  const ParsedBackend parsed = parse_backend_value(value);
  if (!parsed.choice) {
    error = parsed.error;
    return nullptr;
  }
  OpenedBackend opened = open_backend(loop, *parsed.choice, pacing_asked());
  error = opened.error;
  return std::move(opened.backend);
}

PortBackends::~PortBackends() {
  detach();
}

void PortBackends::detach() {
  for (int com = 1; com <= 4; ++com) {
    if (!backends_[com]) continue;
    if (pc::uart(com).backend() == backends_[com].get()) pc::uart(com).attach(nullptr);
    backends_[com].reset();
  }
}

pc::LineBackend* PortBackends::backend(int com) const {
  return com >= 1 && com <= 4 ? backends_[com].get() : nullptr;
}

std::vector<std::string> PortBackends::attach_from_environment(EventLoop& loop) {
  std::vector<std::string> failures;
  const bool pacing = pacing_asked();
  for (int com = 1; com <= 4; ++com) {
    const std::string variable = "ZOKA_COM" + std::to_string(com);
    const char* raw = std::getenv(variable.c_str());
    const std::string value = raw ? raw : "";
    const ParsedBackend parsed = parse_backend_value(value);
    std::string error = parsed.error;
    if (parsed.choice) {
      OpenedBackend opened = open_backend(loop, *parsed.choice, pacing);
      error = opened.error;
      if (!opened.notice.empty()) {
        std::fprintf(stderr, "zoka: %s: %s\n", variable.c_str(), opened.notice.c_str());
      }
      backends_[com] = std::move(opened.backend);
      // The card's UART and registers are at the card's own addresses.
      // With ZOKA_PACING the card sits inside the pacing wrapper.
      pc::LineBackend* card = backends_[com].get();
      if (auto* paced = dynamic_cast<PacedLine*>(card)) card = &paced->inner();
      if (auto* kxtel = dynamic_cast<KxtelLine*>(card)) kxtel->place_on(com);
    }
    if (!error.empty()) {
      failures.push_back("zoka: " + variable + "=" + value + ": " + error);
      failed_.push_back(com);
    }
    pc::uart(com).attach(backends_[com].get());
  }
  return failures;
}

}  // namespace host
