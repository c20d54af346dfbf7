// The byte link under the ZMODEM frame layer and the YMODEM batch blocks:
// the line port in the program (zmodem_port_link), a byte string in tests
// and fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kZmLinkTimeout = -2;

class ZmLink {
 public:
  virtual ~ZmLink() = default;
  // The next received byte, or kZmLinkTimeout after `timeout_tenths`.
  virtual int read_byte(int timeout_tenths) = 0;
  virtual bool bytes_waiting() = 0;
  virtual void send(const uint8_t* bytes, size_t count) = 0;
  virtual void send_break() {}
  virtual void pause_ms(int ms) {}
  virtual void flush_tx() {}
  virtual void flush_rx() {}
  // Line speed in bauds (the garbage budget grows with it).
  virtual uint32_t speed() { return 0; }
};
