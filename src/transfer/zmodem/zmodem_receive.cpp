// The receiving half of the frame layer: ZDLE decoding, headers in their
// three forms with the garbage budget and the five-CAN cancel, data
// subpackets in the three CRC kinds.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/cp437.h"
#include "transfer/crc16.h"
#include "transfer/crc32.h"
#include "transfer/zmodem/zmodem_frame.h"
#include "transfer/zmodem/zmodem_rle.h"

namespace zm {

namespace {

constexpr int kCancelZdles = 5;
constexpr int kCanRunTenths = 1;
constexpr int kLineEndTenths = 2;

void show(Session& s, const char* text) {
  if (s.message) s.message(text);
}

bool is_flow_control(int c) {
  return (c & 0x7F) == kXon || (c & 0x7F) == kXoff;
}

// A received byte that read_unescaped must see: ZDLE, XON/XOFF, or a
// control the sender escapes and the line may have added. One table for
// a receiver that asked for every control escaped, one without.
constexpr std::array<bool, 256> make_special_in_data(bool all_controls) {
  std::array<bool, 256> special{};
  for (int c = 0; c < 256; ++c)
    special[c] = c == kZdle || (c & 0x7F) == kXon || (c & 0x7F) == kXoff ||
                 (all_controls && (c & 0x60) == 0);
  return special;
}
constexpr std::array<bool, 256> kSpecialSomeControls = make_special_in_data(false);
constexpr std::array<bool, 256> kSpecialAllControls = make_special_in_data(true);

// Whether eight bytes hold ZDLE, XON or XOFF (with or without bit 7):
// a byte of the word is zero where it matched (the classic zero-byte
// test, exact for "any").
bool word_has_special(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const auto has_zero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const uint64_t low7 = word & ~kHighs;
  return has_zero(word ^ (kOnes * kZdle)) | has_zero(low7 ^ (kOnes * kXon)) |
         has_zero(low7 ^ (kOnes * kXoff));
}

// Decodes from `bytes` into `out` while it meets plain bytes and ZDLE
// with a letter that stands for one byte (40h-5Fh, C0h-DFh: never an
// end, a flow control, a control or ZDLE, so read_unescaped would give
// the letter less 40h); stops before anything else, and at the end of
// either buffer. Returns the bytes taken; `made` gets the bytes written.
// With `words` (no controls escaped) plain stretches go eight bytes at a
// time; a word holding a special byte is taken byte by byte.
size_t decode_plain(const bool* special, bool words, const uint8_t* bytes, size_t count,
                    uint8_t* out, size_t room, size_t& made) {
  size_t i = 0, o = 0;
  size_t bytewise_until = 0;
  while (i < count && o < room) {
    if (words && i >= bytewise_until) {
      while (i + 8 <= count && o + 8 <= room) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word_has_special(word)) break;
        std::memcpy(out + o, &word, 8);
        i += 8;
        o += 8;
      }
      bytewise_until = i + 8;
      if (i == count || o == room) break;
    }
    const uint8_t c = bytes[i];
    if (!special[c]) {
      out[o++] = c;
      ++i;
      continue;
    }
    if (c != kZdle || i + 1 == count || (bytes[i + 1] & 0x60) != 0x40) break;
    out[o++] = bytes[i + 1] ^ 0x40;
    i += 2;
  }
  made = o;
  return i;
}

int read_byte(Session& s, int tenths) {
  if (s.pushed_back >= 0) {
    const int c = s.pushed_back;
    s.pushed_back = -1;
    return c;
  }
  return s.link->read_byte(tenths);
}

// A byte with its top bit cleared, XON and XOFF skipped.
int read_7bit(Session& s) {
  for (;;) {
    const int c = read_byte(s, s.rx_timeout_tenths);
    if (c < 0) return kTimeout;
    if (is_flow_control(c)) continue;
    return c & 0x7F;
  }
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two lower-case hex digits; kError for anything else.
int read_hex_byte(Session& s) {
  const int high = read_7bit(s);
  if (high < 0) return high;
  const int low = read_7bit(s);
  if (low < 0) return low;
  const int h = hex_value(high), l = hex_value(low);
  if (h < 0 || l < 0) return kError;
  return h << 4 | l;
}

void clear_header(Session& s) {
  for (uint8_t& b : s.rx_header) b = 0;
  s.rx_position = 0;
}

// Keeps the first four data bytes of a header of `length` bytes.
void keep_byte(Session& s, int index, int byte) {
  if (index < 4) s.rx_header[index] = static_cast<uint8_t>(byte);
}

int receive_hex_header(Session& s, bool variable) {
  int length = 4;
  if (variable) {
    length = read_hex_byte(s);
    if (length < 0) return length;
    if (length > kMaxHeaderLength) return kGarbage;
  }
  const int type = read_hex_byte(s);
  if (type < 0) return type;
  uint16_t crc = crc16_update(0, static_cast<uint8_t>(type));
  for (int i = 0; i < length; ++i) {
    const int c = read_hex_byte(s);
    if (c < 0) return c;
    keep_byte(s, i, c);
    crc = crc16_update(crc, static_cast<uint8_t>(c));
  }
  for (int i = 0; i < 2; ++i) {
    const int c = read_hex_byte(s);
    if (c < 0) return c;
    crc = crc16_update(crc, static_cast<uint8_t>(c));
  }
  if (crc != 0) {
    show(s, " Mauvais CRC");
    return kError;
  }
  // The line end after a hex header: CR (or CR with bit 7) and LF.
  int c = read_byte(s, kLineEndTenths);
  if ((c & 0x7F) == 0x0D) c = read_byte(s, kLineEndTenths);
  (void)c;
  return type;
}

int receive_binary_header(Session& s, bool variable, bool crc32_header) {
  int length = 4;
  if (variable) {
    length = read_unescaped(s);
    if (length < 0 || length > kMaxHeaderLength) return length < 0 ? length : kGarbage;
  }
  const int type = read_unescaped(s);
  if (type < 0 || type & kGotFlag) return type == kTimeout ? kTimeout : kError;
  uint16_t crc16 = crc16_update(0, static_cast<uint8_t>(type));
  uint32_t crc32 = crc32_update(kCrc32Start, static_cast<uint8_t>(type));
  for (int i = 0; i < length; ++i) {
    const int c = read_unescaped(s);
    if (c < 0 || c & kGotFlag) return c == kTimeout ? kTimeout : kError;
    keep_byte(s, i, c);
    crc16 = crc16_update(crc16, static_cast<uint8_t>(c));
    crc32 = crc32_update(crc32, static_cast<uint8_t>(c));
  }
  for (int i = 0; i < (crc32_header ? 4 : 2); ++i) {
    const int c = read_unescaped(s);
    if (c < 0 || c & kGotFlag) return c == kTimeout ? kTimeout : kError;
    crc16 = crc16_update(crc16, static_cast<uint8_t>(c));
    crc32 = crc32_update(crc32, static_cast<uint8_t>(c));
  }
  if (crc32_header ? crc32 != kCrc32Residue : crc16 != 0) {
    show(s, crc32_header ? " Mauvais CRC !" : "   Bad CRC ");
    return kError;
  }
  return type;
}

// After ZPAD: more ZPADs, then ZDLE and the format letter.
int receive_framed_header(Session& s) {
  int c;
  do {
    c = read_7bit(s);
  } while (c == kZpad);
  if (c < 0) return c;
  if (c != kZdle) return kGarbage;
  c = read_7bit(s);
  if (c < 0) return c;
  const bool lower = c >= 'a' && c <= 'd';
  const bool upper = c >= 'A' && c <= 'D';
  if (!lower && !upper) return kGarbage;
  // Once the peer uses variable-length headers, fixed ones are stray bytes.
  if (upper && s.var_headers) return kGarbage;
  int type;
  int crc_kind = s.rx_crc_kind;
  switch (c | 0x20) {
    case 'a':
      crc_kind = kCrc16;
      type = receive_binary_header(s, lower, false);
      break;
    case 'b':
      type = receive_hex_header(s, lower);
      break;
    case 'c':
      crc_kind = kCrc32;
      type = receive_binary_header(s, lower, true);
      break;
    default:
      crc_kind = kCrc32Rle;
      type = receive_binary_header(s, lower, true);
      break;
  }
  // The letter tells the header's form and the data's CRC only when the
  // header's own CRC held: one flipped bit turns 'C' into 'c'.
  if (type >= 0) {
    if (lower) s.var_headers = true;
    s.rx_crc_kind = crc_kind;
  }
  return type;
}

}  // namespace

int read_unescaped(Session& s) {
  int c;
  for (;;) {
    c = read_byte(s, s.rx_timeout_tenths);
    if (c < 0) return kTimeout;
    if (c == kZdle) break;
    if (is_flow_control(c)) continue;
    if (s.escape_controls && (c & 0x60) == 0) continue;
    return c;
  }
  int zdles = 1;
  for (;;) {
    c = read_byte(s, s.rx_timeout_tenths);
    if (c < 0) return kTimeout;
    if (c == kZdle) {
      if (++zdles == kCancelZdles) return kGotCan;
      continue;
    }
    if (is_flow_control(c)) continue;
    // With every control escaped, a raw one is line noise here too.
    if (s.escape_controls && (c & 0x60) == 0) continue;
    if (c >= kZcrce && c <= kZcrcw) return kGotFlag | c;
    if (c == 'l') return 0x7F;
    if (c == 'm') return 0xFF;
    if ((c & 0x60) == 0x40) return c ^ 0x40;
    show(s, "Mauvaise séquence Escape."_cp437);
    return kError;
  }
}

int receive_header(Session& s) {
  long budget = static_cast<long>(s.link->speed()) + s.garbage_window;
  clear_header(s);
  int cans = 0;
  int result;
  for (;;) {
    int c = read_byte(s, cans ? kCanRunTenths : s.rx_timeout_tenths);
    if (c < 0) {
      if (cans) {
        // A pause ends a run of CANs: a cancel needs five together.
        cans = 0;
        continue;
      }
      result = kTimeout;
      break;
    }
    if (c == kCan) {
      if (++cans == kCancelZdles) {
        result = kZcan;
        break;
      }
      continue;
    }
    cans = 0;
    if ((c & 0x7F) == kXon) continue;
    if ((c & 0x7F) == kZpad) {
      result = receive_framed_header(s);
      if (result != kGarbage) break;
    }
    if (--budget <= 0) {
      result = kGarbage;
      break;
    }
  }
  if (result >= 0) s.rx_position = read_position(s.rx_header);
  switch (result) {
    case kZnak:
    case kZcan:
    case kError:
    case kTimeout:
    case kNoCarrier:
      show(s, frame_name(result));
      break;
    default:
      break;
  }
  return result;
}

namespace {

struct DataTexts {
  const char* cancelled;
  const char* bad_crc;
  const char* timeout;
  const char* bad_byte;
  const char* too_long;
};

const DataTexts& data_texts(int kind) {
  static const DataTexts kTexts[] = {
      {"Transfert Interrompu.", "  Mauvais CRC", "   TIME-OUT", "Mauvais sous-Paquet",
       "Sous-Paquet trop long"},
      {"Transfert Interrompu.", "   Mauvais CRC", "  TIME-OUT", "Mauvais Sous-Paquet.",
       "Sous-Paquet trop long"},
      {" Annulé par le serveur"_cp437, "  RLE: Mauvais Crc", "TIME-OUT", "Mauvais sous-paquet",
       "Sous Paquet trop long."},
  };
  return kTexts[kind];
}

// A failed read inside a subpacket: its message and result.
int data_failure(Session& s, const DataTexts& texts, int c) {
  if (c == kGotCan) {
    show(s, texts.cancelled);
    return kGotCan;
  }
  if (c == kTimeout) {
    show(s, texts.timeout);
    return kTimeout;
  }
  show(s, texts.bad_byte);
  return kError;
}

}  // namespace

int receive_data(Session& s, uint8_t* buffer, size_t max, size_t& length) {
  struct PartialDone {
    Session& s;
    ~PartialDone() { s.rx_partial = 0; }
  } partial_done{s};
  const int kind = s.rx_crc_kind;
  const DataTexts& texts = data_texts(kind);
  length = 0;
  // Coded bytes of an RLE subpacket gather here before they are expanded.
  uint8_t coded[rle_encoded_max(kMaxSubpacket)];
  uint8_t* store = buffer;
  size_t room = max;
  if (kind == kCrc32Rle) {
    store = coded;
    room = rle_encoded_max(std::min(max, kMaxSubpacket));
  }
  const bool* special =
      s.escape_controls ? kSpecialAllControls.data() : kSpecialSomeControls.data();
  size_t n = 0;
  for (;;) {
    if (s.pushed_back < 0 && n < room) {
      // Plain bytes and single-byte escapes are decoded straight from the
      // link's buffer; the byte path below takes the rest (ends, flow
      // control, dropped controls, a ZDLE whose letter is not there yet).
      if (!s.link->fill(s.rx_timeout_tenths)) return data_failure(s, texts, kTimeout);
      size_t waiting;
      const uint8_t* bytes = s.link->buffered(waiting);
      size_t made = 0;
      const size_t taken =
          decode_plain(special, !s.escape_controls, bytes, waiting, store + n, room - n, made);
      if (taken > 0) {
        n += made;
        s.rx_partial = n;
        s.link->consume(taken);
        if (taken == waiting) continue;
      }
    }
    const int c = read_unescaped(s);
    if (c < 0 || c == kGotCan) return data_failure(s, texts, c);
    if (c & kGotFlag) {
      // The check covers the stored bytes and the end letter: taken over
      // the whole subpacket at once rather than run by run.
      const auto end = static_cast<uint8_t>(c);
      uint16_t crc16 = 0;
      uint32_t crc32 = kCrc32Start;
      if (kind == kCrc16)
        crc16 = crc16_update(crc16_update(crc16, store, n), end);
      else
        crc32 = crc32_update(crc32_update(crc32, store, n), end);
      for (int i = 0; i < (kind == kCrc16 ? 2 : 4); ++i) {
        const int b = read_unescaped(s);
        if (b < 0 || b & kGotFlag) return data_failure(s, texts, b);
        crc16 = crc16_update(crc16, static_cast<uint8_t>(b));
        crc32 = crc32_update(crc32, static_cast<uint8_t>(b));
      }
      if (kind == kCrc16 ? crc16 != 0 : crc32 != kCrc32Residue) {
        show(s, texts.bad_crc);
        return kError;
      }
      if (kind != kCrc32Rle) {
        length = n;
      } else if (!rle_decode(coded, n, buffer, max, length)) {
        show(s, texts.too_long);
        return kError;
      }
      return c;
    }
    if (n >= room) {
      show(s, texts.too_long);
      return kError;
    }
    store[n++] = static_cast<uint8_t>(c);
  }
}

}  // namespace zm
