// The OpenSSL calls of wss:// lines (TLS), taken from libssl.so.3 and the
// libcrypto.so.3 it pulls in when the first such line is called.
#pragma once
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "host/shared_library.h"

namespace host {

// clang-format off
#define ZOKA_OPENSSL_CALLS(X) \
  X(TLS_client_method) \
  X(SSL_CTX_new) \
  X(SSL_CTX_free) \
  X(SSL_CTX_ctrl) \
  X(SSL_CTX_set_verify) \
  X(SSL_CTX_set_default_verify_paths) \
  X(SSL_new) \
  X(SSL_free) \
  X(SSL_ctrl) \
  X(SSL_set_fd) \
  X(SSL_get0_param) \
  X(SSL_set1_host) \
  X(SSL_set_connect_state) \
  X(SSL_do_handshake) \
  X(SSL_read) \
  X(SSL_write) \
  X(SSL_pending) \
  X(SSL_get_error) \
  X(SSL_get_verify_result) \
  X(X509_VERIFY_PARAM_set1_ip_asc) \
  X(X509_verify_cert_error_string) \
  X(ERR_get_error) \
  X(ERR_error_string_n) \
  X(ERR_clear_error)
// clang-format on

// libcrypto's calls are found through libssl, which depends on it.
ZOKA_CALL_TABLE(OpensslLibrary, ZOKA_OPENSSL_CALLS, "libssl.so.3", "libssl3");

}  // namespace host
