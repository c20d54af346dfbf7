// The libssh calls of ssh: lines, taken when the first such line is called
// from libssh-gcrypt.so.4, the flavour built on libgcrypt: it peaks some
// 2.8 MB lower than the one on OpenSSL (README). Other sessions load
// neither libssh nor libgcrypt and Kerberos, which it pulls in.
#pragma once
#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include "host/shared_library.h"

namespace host {

// clang-format off
#define ZOKA_SSH_CALLS(X) \
  X(ssh_new) \
  X(ssh_free) \
  X(ssh_options_set) \
  X(ssh_set_blocking) \
  X(ssh_connect) \
  X(ssh_disconnect) \
  X(ssh_get_error) \
  X(ssh_get_poll_flags) \
  X(ssh_blocking_flush) \
  X(ssh_userauth_none) \
  X(ssh_userauth_list) \
  X(ssh_userauth_publickey_auto) \
  X(ssh_userauth_password) \
  X(ssh_channel_new) \
  X(ssh_channel_free) \
  X(ssh_channel_open_session) \
  X(ssh_channel_request_pty_size) \
  X(ssh_channel_change_pty_size) \
  X(ssh_channel_request_shell) \
  X(ssh_channel_read_nonblocking) \
  X(ssh_set_channel_callbacks) \
  X(ssh_channel_write) \
  X(ssh_channel_window_size) \
  X(ssh_channel_is_eof) \
  X(ssh_channel_is_closed) \
  X(ssh_channel_request_send_break) \
  X(ssh_session_is_known_server) \
  X(ssh_session_update_known_hosts) \
  X(ssh_get_server_publickey) \
  X(ssh_key_free) \
  X(ssh_key_type) \
  X(ssh_key_type_to_char) \
  X(ssh_get_publickey_hash) \
  X(ssh_get_fingerprint_hash) \
  X(ssh_clean_pubkey_hash) \
  X(ssh_string_free_char)
// clang-format on

ZOKA_CALL_TABLE(SshLibrary, ZOKA_SSH_CALLS, "libssh-gcrypt.so.4", "libssh-gcrypt-4");

}  // namespace host
