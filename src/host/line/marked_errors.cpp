#include "host/line/marked_errors.h"

namespace host {

MarkedErrorDecoder::Output MarkedErrorDecoder::feed(uint8_t byte) {
  Output out;
  switch (state_) {
    case State::kPlain:
      if (byte == 0xFF) {
        state_ = State::kAfterFf;
        return out;
      }
      out.count = 1;
      out.bytes[0] = byte;
      return out;
    case State::kAfterFf:
      if (byte == 0x00) {
        state_ = State::kAfterFf00;
        return out;
      }
      state_ = State::kPlain;
      out.bytes[0] = 0xFF;
      out.count = 1;
      // FF FF is one FF; a lone FF (the device's marking switched on late)
      // is kept with what follows it rather than dropped.
      if (byte != 0xFF) out.bytes[out.count++] = byte;
      return out;
    case State::kAfterFf00:
      state_ = State::kPlain;
      out.count = 1;
      out.bytes[0] = byte;
      out.mark = byte == 0x00 ? Mark::kBreak : Mark::kError;
      return out;
  }
  return out;
}

}  // namespace host
