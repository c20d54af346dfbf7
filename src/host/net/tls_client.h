// The client side of TLS on a non-blocking socket (OpenSSL): the server's
// certificate checked against the system's trust store (SSL_CERT_FILE and
// SSL_CERT_DIR when set) and against the host name or address dialed.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace host {

struct OpensslLibrary;

class TlsClient {
 public:
  enum class Io { kDone, kWantRead, kWantWrite, kFailed };

  TlsClient() = default;
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // Sets up the session on `fd` (which stays the caller's), loading
  // OpenSSL on the first call. "" or why not.
  std::string start(int fd, const std::string& host);
  // Drives the handshake; kFailed leaves the reason in error().
  Io handshake();
  // > 0: bytes moved; 0: `*io` says what to wait for, or kFailed (the
  // peer closed or the session broke).
  ssize_t read(uint8_t* buffer, size_t max, Io* io);
  ssize_t write(const uint8_t* bytes, size_t count, Io* io);
  // Decrypted bytes that wait inside the session, with no socket event.
  bool pending() const;
  // True when the last failure was the certificate check.
  bool certificate_refused() const { return certificate_refused_; }
  const std::string& error() const { return error_; }

 private:
  Io io_of(int result);

  const OpensslLibrary* lib_ = nullptr;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string error_;
  bool certificate_refused_ = false;
};

}  // namespace host
