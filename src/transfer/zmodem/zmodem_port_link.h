// The ZMODEM and YMODEM batch byte link on the line port. Ctrl-X or Esc at
// the keyboard while it reads or waits to send throws ZmUserAbort, which
// the batch sessions catch at their start.
#pragma once
#include "transfer/zmodem/zmodem_link.h"

struct ZmUserAbort {};

class ZmPortLink final : public ZmLink {
 public:
  explicit ZmPortLink(int port) : port_(port) {}
  void send(const uint8_t* bytes, size_t count) override;
  void send_break() override;
  void pause_ms(int ms) override;
  void wait_room_or_input(size_t bytes) override;
  void flush_tx() override;
  size_t tx_pending() override;
  uint32_t speed() override;
  void give_back() override;

 protected:
  int read_one(int timeout_tenths) override;
  size_t read_block(uint8_t* buffer, size_t max, int timeout_tenths) override;
  bool source_waiting() override;
  void discard_rx() override;

 private:
  void check_keyboard();
  // Waits for a received byte; false at the deadline.
  bool wait_received(int timeout_tenths);
  int port_;
  unsigned reads_since_key_check_ = 0;
};
