#include "core/lzss_pack.h"

#include <array>
#include <cstdint>

#include "core/unpack_screen.h"

namespace {

constexpr size_t kRingMask = kLzssRingBytes - 1;
constexpr size_t kShortestMatch = kLzssThreshold + 1;

struct Match {
  size_t position = 0;
  size_t length = 0;
};

// The decoder's ring as the packer follows it, with the positions whose
// content the decoder knows (the spaces it starts with, and what it wrote).
// Every write has a serial number; the writes of each byte value are
// chained from the newest, so a search only visits positions that start
// with the right byte. A write is still in the ring while fewer than N
// writes came after it.
class Ring {
 public:
  Ring() {
    head_.fill(kNone);
    for (size_t i = 0; i < kStart; ++i) push(' ');
  }

  void push(uint8_t c) {
    const size_t at = position_of(serial_);
    bytes_[at] = c;
    previous_[at] = head_[c];
    head_[c] = serial_;
    ++serial_;
  }

  // How many bytes of `ahead` a copy from `position` gives. A copy reads
  // the ring while it writes it: a source that has reached the bytes this
  // same copy writes reads them.
  size_t match_length(size_t position, const uint8_t* ahead, size_t limit) const {
    const size_t r = position_of(serial_);
    size_t k = 0;
    for (; k < limit; ++k) {
      const size_t source = (position + k) & kRingMask;
      const size_t behind_write = (source - r) & kRingMask;
      uint8_t c;
      if (behind_write < k)
        c = ahead[behind_write];
      else if (known(source))
        c = bytes_[source];
      else
        break;
      if (c != ahead[k]) break;
    }
    return k;
  }

  Match longest(const uint8_t* ahead, size_t limit) const {
    Match best;
    for (int64_t e = head_[ahead[0]]; in_ring(e) && best.length < limit;
         e = previous_[position_of(e)]) {
      const size_t position = position_of(e);
      const size_t length = match_length(position, ahead, limit);
      if (length > best.length) best = {position, length};
    }
    return best;
  }

 private:
  static constexpr size_t kStart = kLzssRingBytes - kLzssLongestMatch;
  static constexpr int64_t kNone = INT64_MIN;
  static constexpr int64_t kRing = static_cast<int64_t>(kLzssRingBytes);

  // Serial 0 is the decoder's first write, at N - F; the spaces it starts
  // with count as the writes before it.
  static size_t position_of(int64_t serial) {
    return static_cast<size_t>(((serial + static_cast<int64_t>(kStart)) % kRing + kRing) % kRing);
  }
  bool in_ring(int64_t serial) const { return serial != kNone && serial_ - serial <= kRing; }
  bool known(size_t position) const {
    // Positions N - F .. N - 1 are unknown until the decoder writes them.
    return position < kStart || serial_ > static_cast<int64_t>(position - kStart);
  }

  std::array<uint8_t, kLzssRingBytes> bytes_{};
  std::array<int64_t, kLzssRingBytes> previous_{};
  std::array<int64_t, 256> head_{};
  int64_t serial_ = -static_cast<int64_t>(kStart);
};

// Collects up to eight items behind their flag byte.
class ItemWriter {
 public:
  explicit ItemWriter(std::vector<uint8_t>& out) : out_(out) {}

  void literal(uint8_t c) {
    start_item();
    out_[flag_at_] |= static_cast<uint8_t>(1u << items_);
    out_.push_back(c);
    ++items_;
  }

  void reference(const Match& match) {
    start_item();
    out_.push_back(static_cast<uint8_t>(match.position & 0xFF));
    out_.push_back(
        static_cast<uint8_t>(((match.position >> 4) & 0xF0) | (match.length - kShortestMatch)));
    ++items_;
  }

 private:
  void start_item() {
    if (items_ < 8 && !out_.empty()) return;
    flag_at_ = out_.size();
    out_.push_back(0);
    items_ = 0;
  }

  std::vector<uint8_t>& out_;
  size_t flag_at_ = 0;
  unsigned items_ = 8;
};

}  // namespace

std::vector<uint8_t> lzss_pack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  ItemWriter writer(out);
  Ring ring;
  size_t at = 0;
  while (at < size) {
    const size_t limit = size - at < kLzssLongestMatch ? size - at : kLzssLongestMatch;
    const Match match = ring.longest(data + at, limit);
    size_t taken = 1;
    if (match.length >= kShortestMatch) {
      writer.reference(match);
      taken = match.length;
    } else {
      writer.literal(data[at]);
    }
    for (size_t k = 0; k < taken; ++k) ring.push(data[at + k]);
    at += taken;
  }
  return out;
}

std::vector<uint8_t> pack_screen_block(const uint8_t* image, size_t size) {
  if (size == 0 || size > 0xFFFF) return {};
  const std::vector<uint8_t> packed = lzss_pack(image, size);
  if (packed.size() > 0xFFFF) return {};
  std::vector<uint8_t> block = {static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(packed.size() & 0xFF),
                                static_cast<uint8_t>(packed.size() >> 8)};
  block.insert(block.end(), packed.begin(), packed.end());
  return block;
}
