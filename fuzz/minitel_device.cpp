// What a program may send a Minitel used as a modem: random bytes with
// random pauses through the device's sequence and pulse decoding. No call
// can be placed (no phonebook); the number and the screen stay bounded.
#include "host/modem/minitel_device.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/clock.h"
#include "host/event_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setenv("ZOKA_PHONEBOOK", "/nonexistent/zoka-phonebook", 1);
  host::SimulatedClock clock;
  host::EventLoop loop(clock);
  host::MinitelDevice device(loop);
  for (size_t i = 0; i < size; ++i) {
    // A byte with the top bit set is a pause of that many 10 ms.
    if (data[i] & 0x80) {
      loop.run_once(clock.now_us() + (data[i] & 0x7F) * 10'000u);
      continue;
    }
    device.write(&data[i], 1);
    uint8_t buffer[64];
    device.read(buffer, sizeof buffer);
    if (device.shown().size() > host::MinitelDevice::kShownBytes) abort();
    if (device.dialed().size() > 40) abort();
  }
  return 0;
}
