// The server's host key against the user's known_hosts: a known key goes
// on; an unknown or changed one is refused with a message naming its
// SHA256 fingerprint, unless ZOKA_SSH_ACCEPT holds that very fingerprint,
// in which case the key is written to known_hosts and the call goes on.
// Never accepted silently.
#pragma once
#include <string>

#include "host/net/ssh_library.h"

namespace host {

// The variable whose value accepts one key once: ZOKA_SSH_ACCEPT=SHA256:...
constexpr char kSshAcceptVariable[] = "ZOKA_SSH_ACCEPT";

// "" when the key may be used, else the one-line refusal, its essential
// words first (a call-progress window shows only the start); `accepted`
// is the variable's value (or null).
std::string check_host_key(const SshLibrary& ssh, ssh_session session, const char* accepted);

}  // namespace host
