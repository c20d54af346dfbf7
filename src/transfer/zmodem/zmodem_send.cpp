// The sending half of the frame layer. Escaped bytes gather in the
// session's buffer and go to the link at the end of each header or
// subpacket, so the line gets whole pieces rather than single bytes.
#include <algorithm>
#include <array>

#include "pc/cp437.h"
#include "transfer/crc16.h"
#include "transfer/crc32.h"
#include "transfer/zmodem/zmodem_frame.h"
#include "transfer/zmodem/zmodem_rle.h"

namespace zm {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLfHigh = 0x8A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kAttnBreak = 0xDD;
constexpr uint8_t kAttnPause = 0xDE;
constexpr int kCancelCount = 10;

// What each byte value needs on the line, one table with the receiver's
// escape-all-controls and one without: most bytes are plain in both, so
// the loop below rarely branches.
enum EscapeRule : uint8_t {
  kPlain,
  kEscape,
  kAfterAt,  // CR: escaped after '@' (Telenet's escape)
};

// Only 0x00..0x1F and 0x80..0x9F have both 0x60 bits clear, so only they can need an escape.
// Comparing the low seven bits catches the high-bit twins too: 0x91 is escaped like XON, 0x11.
constexpr std::array<uint8_t, 256> make_escape_rules(bool all_controls) {
  std::array<uint8_t, 256> rules{};
  for (int b = 0; b < 256; ++b) {
    const int low = b & 0x7F;
    if (b & 0x60)
      rules[b] = kPlain;
    else if (all_controls || b == kZdle || low == kDle || low == kXon || low == kXoff)
      rules[b] = kEscape;  // controls that any line may eat or act on
    else if (low == kCr)
      rules[b] = kAfterAt;
    else
      rules[b] = kPlain;
  }
  return rules;
}

constexpr std::array<uint8_t, 256> kSomeControls = make_escape_rules(false);
constexpr std::array<uint8_t, 256> kAllControls = make_escape_rules(true);

const uint8_t* escape_rules(const Session& s) {
  return s.escape_controls ? kAllControls.data() : kSomeControls.data();
}

// `previous` is the byte as it went on the line, after any escaping; masking it makes 0xC0 count
// as '@' too.
bool escaped(uint8_t rule, uint8_t previous) {
  return rule == kEscape || (rule == kAfterAt && (previous & 0x7F) == '@');
}

void send_hex(Session& s, uint8_t byte) {
  send_raw(s, static_cast<uint8_t>(kHexDigits[byte >> 4]));
  send_raw(s, static_cast<uint8_t>(kHexDigits[byte & 0x0F]));
}

// A lower-case format letter announces a variable-length header, so the callers follow it with the
// count of header bytes, 4.
char format_letter(const Session& s, char fixed) {
  return s.var_headers ? static_cast<char>(fixed + ('a' - 'A')) : fixed;
}

}  // namespace

// Flushing before the store means a full buffer never overflows. last_sent outlives the flush, so
// the rule for CR after '@' holds across buffers and calls.
void send_raw(Session& s, uint8_t byte) {
  if (s.out_count == sizeof s.out) flush(s);
  s.out[s.out_count++] = byte;
  s.last_sent = byte;
}

// Each byte through the table, written at once; a byte that may need its
// escape looks at the one before it. (Finding plain runs first and
// copying them whole, or testing eight bytes at a time, was slower on
// random data.)
void send_escaped_block(Session& s, const uint8_t* data, size_t length) {
  const uint8_t* rules = escape_rules(s);
  while (length > 0) {
    // Halved because each byte may take two places: with 7 free, 3 bytes go in at most. With 0 or
    // 1 free nothing is sure to fit, so the buffer is emptied first.
    const size_t room = (sizeof s.out - s.out_count) / 2;
    if (room == 0) {
      flush(s);
      continue;
    }
    const size_t n = std::min(length, room);
    uint8_t* out = s.out + s.out_count;
    // Kept in a local for the loop and stored back afterwards; out_count and last_sent must both
    // be current before the next flush or send_raw.
    uint8_t last = s.last_sent;
    for (size_t i = 0; i < n; ++i) {
      uint8_t byte = data[i];
      const uint8_t rule = rules[byte];
      if (rule != kPlain && escaped(rule, last)) {
        *out++ = kZdle;
        byte ^= 0x40;
      }
      *out++ = byte;
      last = byte;
    }
    s.out_count = static_cast<size_t>(out - s.out);
    s.last_sent = last;
    data += n;
    length -= n;
  }
}

void send_escaped(Session& s, uint8_t byte) {
  if (escaped(escape_rules(s)[byte], s.last_sent)) {
    send_raw(s, kZdle);
    byte ^= 0x40;
  }
  send_raw(s, byte);
}

void flush(Session& s) {
  // Without a link the bytes are dropped, but the count still returns to zero, so the buffer can
  // be filled again.
  if (s.out_count && s.link) s.link->send(s.out, s.out_count);
  s.out_count = 0;
}

// Nothing here goes through the escape table, since hex digits are printable. The CRC-16 covers
// the type and the four header bytes as values, not as digits, and leaves out the length count;
// its high byte goes first.
void send_hex_header(Session& s, int type, const uint8_t header[4]) {
  send_raw(s, kZpad);
  send_raw(s, kZpad);
  send_raw(s, kZdle);
  send_raw(s, static_cast<uint8_t>(format_letter(s, 'B')));
  if (s.var_headers) send_hex(s, 4);
  uint16_t crc = 0;
  const auto type_byte = static_cast<uint8_t>(type);
  send_hex(s, type_byte);
  crc = crc16_update(crc, type_byte);
  for (int i = 0; i < 4; ++i) {
    send_hex(s, header[i]);
    crc = crc16_update(crc, header[i]);
  }
  send_hex(s, static_cast<uint8_t>(crc >> 8));
  send_hex(s, static_cast<uint8_t>(crc));
  send_raw(s, kCr);
  send_raw(s, kLfHigh);
  // The XON releases a peer held by a stray XOFF; ZFIN and ZACK go without it.
  if (type != kZfin && type != kZack) send_raw(s, kXon);
  flush(s);
}

void send_binary_header(Session& s, int type, const uint8_t header[4]) {
  static constexpr char kLetters[] = {'A', 'C', 'D'};
  send_raw(s, kZpad);
  send_raw(s, kZdle);
  // Indexed by the CRC kind, so the letters must stay in the order of those constants.
  send_raw(s, static_cast<uint8_t>(format_letter(s, kLetters[s.tx_crc_kind])));
  if (s.var_headers) send_escaped(s, 4);
  const auto type_byte = static_cast<uint8_t>(type);
  send_escaped(s, type_byte);
  for (int i = 0; i < 4; ++i) send_escaped(s, header[i]);
  // Both CRCs are taken over the bytes before escaping and leave out the length count. CRC-16 goes
  // high byte first; CRC-32 is complemented and goes low byte first.
  if (s.tx_crc_kind == kCrc16) {
    uint16_t crc = crc16_update(0, type_byte);
    for (int i = 0; i < 4; ++i) crc = crc16_update(crc, header[i]);
    send_escaped(s, static_cast<uint8_t>(crc >> 8));
    send_escaped(s, static_cast<uint8_t>(crc));
  } else {
    uint32_t crc = crc32_update(kCrc32Start, type_byte);
    crc = ~crc32_update(crc, header, 4);
    for (int i = 0; i < 4; ++i) send_escaped(s, static_cast<uint8_t>(crc >> (8 * i)));
  }
  flush(s);
}

void send_hex_position(Session& s, int type, uint32_t position) {
  uint8_t header[4];
  store_position(position, header);
  send_hex_header(s, type, header);
}

void send_binary_position(Session& s, int type, uint32_t position) {
  uint8_t header[4];
  store_position(position, header);
  send_binary_header(s, type, header);
}

// Sends one subpacket: the data, ZDLE with the end code, then the CRC. The CRC kind must match the
// header sent before it, which is why send_zsinit switches to CRC-16 around its call. Zero length
// is allowed and gives a bare end with its CRC.
void send_data(Session& s, const uint8_t* data, size_t length, uint8_t end) {
  if (s.tx_crc_kind == kCrc16) {
    send_escaped_block(s, data, length);
    // ZDLE and the end code go raw: escaping would change the pair that marks the end of the data.
    // The CRC takes in the end code but not this ZDLE.
    send_raw(s, kZdle);
    send_raw(s, end);
    const uint16_t crc = crc16_update(crc16(data, length), end);
    send_escaped(s, static_cast<uint8_t>(crc >> 8));
    send_escaped(s, static_cast<uint8_t>(crc));
  } else {
    uint8_t coded[rle_encoded_max(kMaxSubpacket)];
    // The length test keeps the coded form within `coded`. From here data and length describe the
    // coded bytes, so the CRC below covers those and not the original ones.
    if (s.tx_crc_kind == kCrc32Rle && length <= kMaxSubpacket) {
      length = rle_encode(data, length, coded);
      data = coded;
    }
    send_escaped_block(s, data, length);
    send_raw(s, kZdle);
    send_raw(s, end);
    const uint32_t crc = ~crc32_update(crc32_update(kCrc32Start, data, length), end);
    for (int i = 0; i < 4; ++i) send_escaped(s, static_cast<uint8_t>(crc >> (8 * i)));
  }
  if (end == kZcrcw) send_raw(s, kXon);
  flush(s);
}

// The CANs go raw, because an escaped one would not be seen as a cancel. The backspaces wipe them
// from the input line if a command prompt is listening instead.
void send_cancel(Session& s) {
  for (int i = 0; i < kCancelCount; ++i) send_raw(s, kCan);
  for (int i = 0; i < kCancelCount; ++i) send_raw(s, kBackspace);
  flush(s);
}

// Plays the attention string the peer gave in its ZSINIT, up to its zero byte; the receiver's
// handshake fills the rest of the array with zeros, so there is one. An empty string sends nothing
// of its own.
void send_attn(Session& s) {
  for (const uint8_t* p = s.attn; *p; ++p) {
    if (*p == kAttnBreak) {
      // Bytes placed before the break in the string must leave before it; the pause below needs
      // the same.
      flush(s);
      if (s.link) s.link->send_break();
    } else if (*p == kAttnPause) {
      flush(s);
      if (s.link) s.link->pause_ms(1000);
    } else {
      send_raw(s, *p);
    }
  }
  flush(s);
}

// Low byte first, whatever the machine's own order: 0x00012345 is stored as 45 23 01 00.
void store_position(uint32_t position, uint8_t header[4]) {
  for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(position >> (8 * i));
}

uint32_t read_position(const uint8_t header[4]) {
  // Widened before the shift, as a byte of 0x80 or more moved up 24 bits would overflow a signed
  // int.
  return header[0] | uint32_t{header[1]} << 8 | uint32_t{header[2]} << 16 |
         uint32_t{header[3]} << 24;
}

const char* frame_name(int type) {
  // Indexed by the frame type, so the order must follow the type numbers. Results of
  // receive_header that are not frames are named in the switch below, and an unknown value still
  // gets a string, never null.
  static const char* const kNames[] = {"ZRQINIT", "ZRINIT", "ZSINIT",   "ZACK",     "ZFILE",
                                       "ZSKIP",   "ZNAK",   "ZABORT",   "ZFIN",     "ZRPOS",
                                       "ZDATA",   "ZEOF",   "ZFERR",    "ZCRC",     "ZCHALLENGE",
                                       "ZCOMPL",  "ZCAN",   "ZFREECNT", "ZCOMMAND", "ZSTDERR"};
  if (type >= 0 && type < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[type];
  switch (type) {
    case kError:
      return "ERREUR";
    case kTimeout:
      return "TIMEOUT";
    case kNoCarrier:
      return "Plus de porteuse";
    case kGarbage:
      return "";
    default:
      return "xxxxx";
  }
}

}  // namespace zm
