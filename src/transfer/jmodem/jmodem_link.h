// What both JMODEM directions share: the start synchronisation, the byte
// reads and sends on the line port, the window's value fields.
#pragma once
#include <cstddef>
#include <cstdint>

struct JmodemState {
  bool user_abort = false;
  int32_t bytes = 0;  // done (send: remaining is shown) or received
  int32_t file_size = 0;
  int speed = 0;
  int block_number = 0;
  int block_length = 0;
  bool sending = false;
};

constexpr uint8_t kJmodemAck = 0x06;
constexpr uint8_t kJmodemNak = 0x15;
constexpr uint8_t kJmodemCan = 0x18;

// A byte, or -1 on a time-out (a Ctrl-X sets user_abort and gives -1).
int jmodem_read(JmodemState& j);
// The sender's wait for the answer to a block, the same way: longer than
// the receiver takes to give up on a byte and drain what follows, so that
// every copy of a block gets its answer before the copy after it goes.
int jmodem_read_answer(JmodemState& j);
// Until the transmit queue has left (at most its time at the line's speed
// and a margin); false on Ctrl-X.
bool jmodem_wait_sent(JmodemState& j);
// After a bad block: what is left of it is dropped until the line is
// quiet, then a NAK asks for it again: one answer for each copy sent.
void jmodem_refuse_block();
void jmodem_put(uint8_t byte);
// Sends bytes as the transmit queue makes room; false on Ctrl-X.
bool jmodem_send_bytes(JmodemState& j, const uint8_t* bytes, size_t count);
void jmodem_cancel(int count);
bool jmodem_synchronise(JmodemState& j);
void jmodem_show(const JmodemState& j);
void jmodem_message(const char* text);
