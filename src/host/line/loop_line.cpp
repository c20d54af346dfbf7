#include "host/line/loop_line.h"

namespace host {

size_t LoopLine::write(const uint8_t* bytes, size_t count) {
  const size_t taken = ring_.push(bytes, count);
  if (taken > 0) nudge_.nudge();
  return taken;
}

}  // namespace host
