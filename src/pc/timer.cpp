// Channel 0 runs free in mode 2 with the standard reload of 65536, so its
// count is a function of the time of day and the BIOS tick count is the
// number of its wraps since midnight: a latched count and the tick count
// read together always agree. Reprogramming channel 0 is accepted and
// ignored (the BIOS clock must keep its rate); channel 2 is the speaker's.
#include "pc/timer.h"

#include "pc/bios_data.h"
#include "pc/io_bus.h"
#include "pc/local_clock.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr uint16_t kChannel0Port = 0x40;
constexpr uint16_t kControlPort = 0x43;
constexpr uint64_t kTimerHz = 1193182;
constexpr uint16_t kBdaMidnightFlag = 0x70;

enum Access : uint8_t { kLatch = 0, kLowOnly = 1, kHighOnly = 2, kLowHigh = 3 };

struct Channel {
  Access access = kLowHigh;
  uint8_t mode = 2;
  uint16_t reload = 0;  // 0 stands for 65536
  bool write_high_next = false;
  bool read_high_next = false;
  bool latched = false;
  uint16_t latch_value = 0;
  uint8_t pending_low = 0;
};

uint64_t timer_clocks_since_midnight(uint64_t now) {
  const uint64_t us = local_clock_at(now).us_since_midnight;
  return us / 1000000 * kTimerHz + us % 1000000 * kTimerHz / 1000000;
}

uint16_t channel0_count(uint64_t now) {
  return static_cast<uint16_t>(65536 - timer_clocks_since_midnight(now) % 65536);
}

void store_ticks_at(uint64_t now) {
  if (host() == nullptr) return;
  const uint32_t ticks = static_cast<uint32_t>(timer_clocks_since_midnight(now) / 65536);
  if (ticks < bda_read32(kBdaTickCount)) bda_write8(kBdaMidnightFlag, 1);
  bda_write32(kBdaTickCount, ticks);
}

class Pit : public IoHandler {
 public:
  Channel channels[3];
  bool mapped = false;

  uint8_t io_read(uint16_t port) override {
    if (port == kControlPort) return 0xFF;
    Channel& c = channels[port - kChannel0Port];
    uint16_t value = c.latched ? c.latch_value : current_count(port - kChannel0Port);
    uint8_t byte = 0;
    switch (c.access) {
      case kLowOnly:
        byte = static_cast<uint8_t>(value);
        c.latched = false;
        break;
      case kHighOnly:
        byte = static_cast<uint8_t>(value >> 8);
        c.latched = false;
        break;
      default:
        if (!c.read_high_next) {
          // Hold the value so that the high byte belongs to the same count.
          c.latch_value = value;
          c.latched = true;
          byte = static_cast<uint8_t>(value);
        } else {
          byte = static_cast<uint8_t>(value >> 8);
          c.latched = false;
        }
        c.read_high_next = !c.read_high_next;
    }
    return byte;
  }

  void io_write(uint16_t port, uint8_t value) override {
    if (port == kControlPort) {
      control(value);
      return;
    }
    const int index = port - kChannel0Port;
    Channel& c = channels[index];
    switch (c.access) {
      case kLowOnly:
        set_reload(index, value);
        break;
      case kHighOnly:
        set_reload(index, static_cast<uint16_t>(value << 8));
        break;
      default:
        if (!c.write_high_next) {
          c.pending_low = value;
        } else {
          set_reload(index, static_cast<uint16_t>(value << 8 | c.pending_low));
        }
        c.write_high_next = !c.write_high_next;
    }
  }

 private:
  uint16_t current_count(int index) {
    if (index == 0) return channel0_count(now_us());
    return channels[index].reload;  // only channel 0's count is read back
  }

  void control(uint8_t value) {
    const int index = value >> 6;
    if (index == 3) return;  // read-back command: not used
    Channel& c = channels[index];
    const Access access = static_cast<Access>((value >> 4) & 3);
    if (access == kLatch) {
      if (!c.latched) {
        const uint64_t now = now_us();
        c.latch_value = index == 0 ? channel0_count(now) : c.reload;
        c.latched = true;
        c.read_high_next = false;
        if (index == 0) store_ticks_at(now);
      }
      return;
    }
    c.access = access;
    c.mode = (value >> 1) & 7;
    c.write_high_next = false;
    c.read_high_next = false;
    c.latched = false;
  }

  void set_reload(int index, uint16_t reload) {
    channels[index].reload = reload;
    if (index == 2) speaker_timer_changed();
  }
};

Pit& pit() {
  static Pit state;
  if (!state.mapped) {
    state.mapped = true;
    io_map(kChannel0Port, 4, &state);
  }
  return state;
}

// Claims 40h-43h before the program's first access.
[[maybe_unused]] const bool kPitMapped = (pit(), true);

}  // namespace

void update_bios_ticks() {
  pit();
  store_ticks_at(now_us());
}

uint16_t pit_channel2_reload() {
  return pit().channels[2].reload;
}

}  // namespace pc
