// The ZMODEM frame layer: escaping, hex and binary headers (CRC-16 and
// CRC-32, fixed or variable length), data subpackets (CRC-16, CRC-32,
// CRC-32 over run-length coded data), the receive side with its garbage
// budget and five-CAN cancel, the Attn string.
#pragma once
#include <cstddef>
#include <cstdint>

#include "transfer/zmodem/zmodem_link.h"

namespace zm {

constexpr uint8_t kZpad = '*';
constexpr uint8_t kZdle = 0x18;
constexpr uint8_t kZdlee = kZdle ^ 0x40;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kDle = 0x10;

enum FrameType : int {
  kZrqinit = 0,
  kZrinit,
  kZsinit,
  kZack,
  kZfile,
  kZskip,
  kZnak,
  kZabort,
  kZfin,
  kZrpos,
  kZdata,
  kZeof,
  kZferr,
  kZcrc,
  kZchallenge,
  kZcompl,
  kZcan,
  kZfreecnt,
  kZcommand,
  kZstderr,
};

// Receive results below 0.
constexpr int kError = -1;
constexpr int kTimeout = -2;
constexpr int kNoCarrier = -3;
constexpr int kGarbage = -4;

// Subpacket ends (the letter after ZDLE), as received: above any byte.
constexpr int kGotFlag = 0x100;
constexpr uint8_t kZcrce = 'h';  // end of frame
constexpr uint8_t kZcrcg = 'i';  // go on, no answer
constexpr uint8_t kZcrcq = 'j';  // answer ZACK
constexpr uint8_t kZcrcw = 'k';  // wait for the answer
constexpr int kGotCrce = kGotFlag | kZcrce;
constexpr int kGotCrcg = kGotFlag | kZcrcg;
constexpr int kGotCrcq = kGotFlag | kZcrcq;
constexpr int kGotCrcw = kGotFlag | kZcrcw;
constexpr int kGotCan = kGotFlag | kCan;  // five ZDLEs in a row

// Flags of ZRINIT ZF0 and ZSINIT ZF0.
constexpr uint8_t kCanFdx = 0x01;
constexpr uint8_t kCanOvio = 0x02;
constexpr uint8_t kCanBrk = 0x04;
constexpr uint8_t kCanRle = 0x08;
constexpr uint8_t kCanFc32 = 0x20;
constexpr uint8_t kEscCtl = 0x40;
// ZRINIT ZF1: the receiver takes variable-length headers.
constexpr uint8_t kCanVhdr = 0x01;

// Header bytes ZP0..ZP3; ZF0 is ZP3, ZF3 is ZP0.
constexpr int kZp0 = 0, kZp1 = 1, kZp2 = 2, kZp3 = 3;
constexpr int kZf0 = 3, kZf1 = 2, kZf2 = 1, kZf3 = 0;

enum CrcKind : int { kCrc16 = 0, kCrc32 = 1, kCrc32Rle = 2 };

constexpr int kAttnMax = 32;
// The longest data subpacket taken: lrzsz sends 8 KB ones when asked to.
constexpr size_t kMaxSubpacket = 8192;
constexpr int kMaxHeaderLength = 16;

// The whole state of one side of a session.
struct Session {
  ZmLink* link = nullptr;
  // Writes a text on the message line of the batch window (may be null).
  void (*message)(const char* text) = nullptr;

  bool var_headers = false;
  bool escape_controls = false;
  int rx_crc_kind = kCrc16;
  int tx_crc_kind = kCrc16;
  uint8_t attn[kAttnMax + 1] = {};
  int rx_timeout_tenths = 100;
  int garbage_window = 1400;

  // A byte read ahead and given back; the next read takes it (-1: none).
  int pushed_back = -1;

  // Bytes of the data subpacket being received so far (0 between them).
  size_t rx_partial = 0;

  // Last header received.
  uint8_t rx_header[4] = {};
  uint32_t rx_position = 0;

  // Escaped bytes waiting to go out; sent at the end of each piece.
  uint8_t out[4096];
  size_t out_count = 0;
  uint8_t last_sent = 0;
};

void store_position(uint32_t position, uint8_t header[4]);
uint32_t read_position(const uint8_t header[4]);
// "ZRQINIT" .. "ZSTDERR", "xxxxx" beyond, "ERREUR", "TIMEOUT",
// "Plus de porteuse" below 0; "" for garbage.
const char* frame_name(int type);

// --- sending (zmodem_send.cpp)
void send_raw(Session& s, uint8_t byte);
void send_escaped(Session& s, uint8_t byte);
// send_escaped for each byte of a run, a run of plain bytes at a time.
void send_escaped_block(Session& s, const uint8_t* data, size_t length);
void flush(Session& s);
void send_hex_header(Session& s, int type, const uint8_t header[4]);
// Headers whose four bytes are a position (or a count, a CRC).
void send_hex_position(Session& s, int type, uint32_t position);
void send_binary_position(Session& s, int type, uint32_t position);
void send_binary_header(Session& s, int type, const uint8_t header[4]);
void send_data(Session& s, const uint8_t* data, size_t length, uint8_t end);
void send_cancel(Session& s);
void send_attn(Session& s);

// --- receiving (zmodem_receive.cpp)
// A byte, a kGot* end code, kError or kTimeout.
int read_unescaped(Session& s);
// A frame type, or kError / kTimeout / kGarbage / kZcan; the header bytes
// and position land in s.rx_header and s.rx_position.
int receive_header(Session& s);
// An end code (kGotCrce..kGotCrcw) with the data in `buffer` and its
// length in `length`, or kError / kTimeout / kGotCan.
int receive_data(Session& s, uint8_t* buffer, size_t max, size_t& length);

}  // namespace zm
