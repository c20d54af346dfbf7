// A JMODEM block as a sender puts it on the wire, for peers the tests play.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/jmodem/jmodem_block.h"

inline std::string jmodem_wire_block(uint8_t number, const std::string& data, bool last = false) {
  std::string out(data.size() + kJmodemOverhead, '\0');
  jmodem_build_block(reinterpret_cast<uint8_t*>(out.data()), kJmodemRaw | (last ? kJmodemLast : 0),
                     number, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return out;
}
