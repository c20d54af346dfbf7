// The ZMODEM and YMODEM batch byte link on the line port. Ctrl-X or Esc at
// the keyboard while it reads or waits to send throws ZmUserAbort, which
// the batch sessions catch at their start.
#pragma once
#include "transfer/zmodem_link.h"

struct ZmUserAbort {};

class ZmPortLink final : public ZmLink {
 public:
  explicit ZmPortLink(int port) : port_(port) {}
  int read_byte(int timeout_tenths) override;
  bool bytes_waiting() override;
  void send(const uint8_t* bytes, size_t count) override;
  void send_break() override;
  void pause_ms(int ms) override;
  void flush_tx() override;
  void flush_rx() override;
  uint32_t speed() override;

 private:
  void check_keyboard();
  int port_;
  unsigned reads_since_key_check_ = 0;
};
