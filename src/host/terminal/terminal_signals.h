// Signals that concern the host terminal. Termination and crash signals
// restore it and then take their previous course (the default action, or
// the handler that was there, such as a sanitizer's). A stop signal
// restores it before the process stops; window changes and continuing
// are passed to the event loop.
#pragma once

namespace host {

class EventLoop;

struct TerminalSignalEvents {
  bool window_changed = false;
  bool continued = false;
};

void install_terminal_signals(EventLoop& loop);
void remove_terminal_signals();
// What happened since the last call (read in the loop, after a wake-up).
TerminalSignalEvents take_terminal_signal_events();

}  // namespace host
