#include "pc/speaker.h"

#include <algorithm>
#include <vector>

namespace pc {
namespace {
std::vector<SpeakerListener*>& listeners() {
  static std::vector<SpeakerListener*> list;
  return list;
}
}  // namespace

void add_speaker_listener(SpeakerListener* listener) { listeners().push_back(listener); }

void remove_speaker_listener(SpeakerListener* listener) {
  auto& list = listeners();
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// Port 61h and the tone computation come with the sound work.
void speaker_timer_changed() {}

}  // namespace pc
