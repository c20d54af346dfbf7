#include "pc/speaker.h"

#include <algorithm>
#include <vector>

#include "pc/io_bus.h"
#include "pc/machine.h"
#include "pc/timer.h"

namespace pc {
namespace {

constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kGateBit = 0x01;  // timer 2 gate
constexpr uint8_t kDataBit = 0x02;  // speaker data (output enable)
constexpr uint32_t kPitInputHz = 1193182;

std::vector<SpeakerListener*>& listeners() {
  static std::vector<SpeakerListener*> list;
  return list;
}

uint32_t tone_hz_of_reload(uint16_t reload) {
  uint32_t divisor = reload == 0 ? 65536u : reload;
  return (kPitInputHz + divisor / 2) / divisor;
}

// Port 61h (system control port B). Bits 0 and 1 belong to the speaker;
// the others are kept as written so that the keyboard acknowledge (bit 7
// pulsed) reads back what it wrote.
class SystemControlPort : public IoHandler {
 public:
  SystemControlPort() { io_map(kSystemControlPort, 1, this); }

  uint8_t io_read(uint16_t) override { return value_; }
  void io_write(uint16_t, uint8_t value) override {
    value_ = value;
    update();
  }

  // Tells the listeners when what the speaker sounds changes.
  void update() {
    uint32_t hz = (value_ & (kGateBit | kDataBit)) == (kGateBit | kDataBit)
                      ? tone_hz_of_reload(pit_channel2_reload())
                      : 0;
    if (hz == sounding_hz_) return;
    sounding_hz_ = hz;
    SpeakerEvent event{now_us(), hz};
    // A listener may remove itself while being told.
    auto copy = listeners();
    for (SpeakerListener* listener : copy) listener->speaker_changed(event);
  }

  uint32_t sounding_hz() const { return sounding_hz_; }

 private:
  uint8_t value_ = 0;
  uint32_t sounding_hz_ = 0;
};

SystemControlPort& control_port() {
  static SystemControlPort port;
  return port;
}

// Claims port 61h when the program starts, before anything can write it.
[[maybe_unused]] const bool kClaimed = (control_port(), true);

}  // namespace

void add_speaker_listener(SpeakerListener* listener) {
  listeners().push_back(listener);
}

void remove_speaker_listener(SpeakerListener* listener) {
  auto& list = listeners();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void speaker_timer_changed() {
  control_port().update();
}

uint32_t speaker_frequency_hz() {
  return control_port().sounding_hz();
}

}  // namespace pc
