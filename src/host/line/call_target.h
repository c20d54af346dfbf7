// The lines a dial may name besides telnet hosts, ssh:[USER@]HOST[:PORT],
// ws:// or wss:// URLs, rlogin:[USER@]HOST[:PORT] and tcp:HOST:PORT (raw
// bytes): what the built-in modem calls when a dial string or a phonebook
// entry holds one.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "host/line/call_line.h"

namespace host {

// The text names one of those lines (it may still be malformed).
bool names_call_line(std::string_view text);

// The line for `text`, not yet called; null with `*error` set when the
// text is not a well-formed target. `may_ask`: see SshLine.
std::unique_ptr<CallLine> make_call_line(EventLoop& loop, std::string_view text, bool may_ask,
                                         std::string* error);

}  // namespace host
