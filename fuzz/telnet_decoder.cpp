// Bytes from a telnet peer through the shared telnet layer, in chunks of
// varying size and with little room: no crash, no data invented, answers
// within their bound, and escaped data survives a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/net/telnet_codec.h"
#include "pc/host_window.h"

namespace {
int fuzzed_rows = 24;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::set_server_rows_source([] { return fuzzed_rows; });
  host::TelnetCodec codec;
  std::string replies;
  uint8_t out[64];
  size_t offset = 0;
  while (offset < size) {
    // The first byte of each step chooses the chunk and the room.
    const size_t chunk = 1 + data[offset] % 17;
    const size_t room = 1 + data[offset] % sizeof out;
    ++offset;
    const size_t count = chunk < size - offset ? chunk : size - offset;
    size_t produced = 0;
    const size_t before = replies.size();
    const size_t used = codec.decode(data + offset, count, out, room, &produced, replies);
    if (used > count || produced > room || produced > used) abort();
    if (replies.size() - before >
        used * host::TelnetCodec::kMaxReplyPerByte + host::TelnetCodec::kMaxReportBytes)
      abort();
    if (used == 0 && count > 0) abort();  // room >= 1 always lets one byte through
    offset += used;
    // The row mode changes now and then (any count, 255 and 0 included).
    if (data[offset - used - 1] % 5 == 0) {
      fuzzed_rows = data[offset - used - 1] * 3 % 300;
      const std::string report = codec.later_reports();
      if (report.size() > host::TelnetCodec::kMaxReportBytes) abort();
      replies += report;
    }
    if (replies.size() > 4096) replies.clear();
  }
  // Whatever the negotiation left, encoding then decoding gives the data back.
  host::TelnetCodec peer;
  uint8_t wire[2 * 256];
  size_t wire_count = 0;
  const size_t taken = codec.encode(data, size < 256 ? size : 256, wire, sizeof wire, &wire_count);
  if (taken != (size < 256 ? size : 256)) abort();
  uint8_t back[256];
  size_t back_count = 0;
  std::string ignored;
  if (codec.sending_binary()) {
    // A peer in the same binary state reads it back exactly.
    host::TelnetCodec binary_peer;
    const uint8_t agree[] = {255, 251, 0};
    size_t none = 0;
    binary_peer.decode(agree, sizeof agree, back, sizeof back, &none, ignored);
    binary_peer.decode(wire, wire_count, back, sizeof back, &back_count, ignored);
  } else {
    peer.decode(wire, wire_count, back, sizeof back, &back_count, ignored);
  }
  if (back_count != taken ||
      std::string(back, back + back_count) != std::string(data, data + taken)) {
    abort();
  }
  return 0;
}
