#include "screen/screen.h"
#include "term/terminal.h"
#include "transfer/batch/batch_protocols.h"
#include "transfer/zok/zok.h"

namespace {

constexpr uint8_t kCr = kZokStartByte;
constexpr uint8_t kZpad = kZmodemStartByte;
constexpr uint8_t kZdle = 0x18;

// CR "@@!@@" CR: the start of a ZOK send.
constexpr uint8_t kZokStart[] = {kCr, '@', '@', '!', '@', '@', kCr};
// ZPAD ZDLE 'B' "00": the start of a ZMODEM hex ZRQINIT header.
constexpr uint8_t kZmodemStart[] = {kZpad, kZdle, 'B', '0', '0'};

void zmodem_receive_detected() {
  zmodem_receive(0);
}

// A receive started in the middle of an emulator step owns the screen and
// the line until it ends; the terminal then comes back as it was.
void run_detected_receive(void (*receive)()) {
  save_screen();
  set_cursor_visible(false);
  if (receive) receive();
  set_cursor_visible(true);
  restore_screen();
}

}  // namespace

AutoStartDetector zok_detector = {kZokStart, sizeof kZokStart, 0, kCr, 0, zok_receive};
AutoStartDetector zmodem_detector = {kZmodemStart,           sizeof kZmodemStart, 0, kZpad, 0,
                                     zmodem_receive_detected};

void detector_feed(AutoStartDetector& detector, uint8_t byte) {
  if (detector.disabled) return;
  // Most bytes neither start nor continue a match.
  if (detector.index == 0 && byte != detector.restart &&
      (detector.length == 0 || byte != detector.pattern[0]))
    return;
  // A repeated restart byte keeps the match at its first byte, so CR CR
  // "@@!@@" CR and "**" ZDLE "B00" both start a receive.
  if (byte == detector.restart && detector.index < 2) {
    detector.index = 1;
    return;
  }
  if (detector.index < detector.length && byte == detector.pattern[detector.index]) {
    if (++detector.index == detector.length) {
      detector.index = 0;
      run_detected_receive(detector.action);
    }
    return;
  }
  detector.index = 0;
}

void auto_start_feed_both(uint8_t byte) {
  // Quiet while ZOK sends: the remote may echo the sender's own header.
  if (!zok_sending) detector_feed(zok_detector, byte);
  detector_feed(zmodem_detector, byte);
}
