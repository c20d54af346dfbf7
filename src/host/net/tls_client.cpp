#include "host/net/tls_client.h"

#include <arpa/inet.h>

#include <climits>

#include "host/net/openssl_library.h"

namespace host {

namespace {

bool is_ip_address(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string openssl_error(const OpensslLibrary& lib) {
  const unsigned long code = lib.ERR_get_error();
  if (code == 0) return "erreur TLS";
  char text[256];
  lib.ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

TlsClient::~TlsClient() {
  if (ssl_) lib_->SSL_free(ssl_);
  if (context_) lib_->SSL_CTX_free(context_);
}

std::string TlsClient::start(int fd, const std::string& host) {
  lib_ = library_calls<OpensslLibrary>();
  if (!lib_) return library_missing<OpensslLibrary>();
  context_ = lib_->SSL_CTX_new(lib_->TLS_client_method());
  if (!context_) return openssl_error(*lib_);
  // The header's SSL_CTX_set_* and SSL_set_tlsext_* macros, through the table.
  lib_->SSL_CTX_ctrl(context_, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  lib_->SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
  // The WebSocket layer retries a short write with what is left, maybe moved.
  lib_->SSL_CTX_ctrl(context_, SSL_CTRL_MODE,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
  if (lib_->SSL_CTX_set_default_verify_paths(context_) != 1) return openssl_error(*lib_);
  ssl_ = lib_->SSL_new(context_);
  if (!ssl_ || lib_->SSL_set_fd(ssl_, fd) != 1) return openssl_error(*lib_);
  if (is_ip_address(host)) {
    lib_->X509_VERIFY_PARAM_set1_ip_asc(lib_->SSL_get0_param(ssl_), host.c_str());
  } else {
    lib_->SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                   const_cast<char*>(host.c_str()));
    if (lib_->SSL_set1_host(ssl_, host.c_str()) != 1) return openssl_error(*lib_);
  }
  lib_->SSL_set_connect_state(ssl_);
  return "";
}

TlsClient::Io TlsClient::io_of(int result) {
  switch (lib_->SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
      return Io::kWantRead;
    case SSL_ERROR_WANT_WRITE:
      return Io::kWantWrite;
    case SSL_ERROR_ZERO_RETURN:
      error_ = "session TLS fermée par le serveur";
      return Io::kFailed;
    default: {
      const long verify = lib_->SSL_get_verify_result(ssl_);
      if (verify != X509_V_OK) {
        certificate_refused_ = true;
        error_ = lib_->X509_verify_cert_error_string(verify);
      } else {
        error_ = openssl_error(*lib_);
      }
      lib_->ERR_clear_error();
      return Io::kFailed;
    }
  }
}

TlsClient::Io TlsClient::handshake() {
  lib_->ERR_clear_error();
  const int result = lib_->SSL_do_handshake(ssl_);
  return result == 1 ? Io::kDone : io_of(result);
}

ssize_t TlsClient::read(uint8_t* buffer, size_t max, Io* io) {
  lib_->ERR_clear_error();
  const int n = lib_->SSL_read(ssl_, buffer, static_cast<int>(max > INT_MAX ? INT_MAX : max));
  if (n > 0) return n;
  *io = io_of(n);
  return 0;
}

ssize_t TlsClient::write(const uint8_t* bytes, size_t count, Io* io) {
  lib_->ERR_clear_error();
  const int n = lib_->SSL_write(ssl_, bytes, static_cast<int>(count > INT_MAX ? INT_MAX : count));
  if (n > 0) return n;
  *io = io_of(n);
  return 0;
}

bool TlsClient::pending() const {
  return ssl_ && lib_->SSL_pending(ssl_) > 0;
}

}  // namespace host
