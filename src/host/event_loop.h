// The host's one event loop: file descriptors watched with poll(), one-shot
// timers, hooks that run before each poll (and may ask for a deadline), and
// a wake-up descriptor that signal handlers can poke. Everything that waits
// in the program ends up blocking here, never spinning.
#pragma once
#include <poll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "host/clock.h"

namespace host {

constexpr uint64_t kNoDeadline = UINT64_MAX;

class EventLoop {
 public:
  using Id = uint64_t;
  // Called with the poll revents (POLLIN, POLLOUT, POLLHUP, POLLERR...).
  using FdHandler = std::function<void(short revents)>;
  using TimerHandler = std::function<void()>;
  // Runs before each poll with the current time; returns the time by which
  // it needs to run again (kNoDeadline when it needs nothing).
  using PrePollHook = std::function<uint64_t(uint64_t now_us)>;
  using WakeHandler = std::function<void()>;

  explicit EventLoop(Clock& clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Clock& clock() { return clock_; }
  uint64_t now_us() { return clock_.now_us(); }

  // Watches `fd` for `events`. With events 0 the fd is left out of poll
  // altogether (a hang-up is then not reported either, so that a backend
  // that stopped reading does not make the loop spin).
  Id watch_fd(int fd, short events, FdHandler handler);
  void set_events(Id watch, short events);
  short events(Id watch) const;
  void unwatch(Id watch);

  // One-shot timer; fires at the first turn at or after `deadline_us`.
  Id add_timer(uint64_t deadline_us, TimerHandler handler);
  Id add_timer_in(uint64_t delay_us, TimerHandler handler) {
    return add_timer(now_us() + delay_us, std::move(handler));
  }
  void cancel_timer(Id timer);
  // Earliest pending timer deadline, kNoDeadline when none.
  uint64_t next_timer_deadline() const;

  Id add_pre_poll_hook(PrePollHook hook);
  void remove_pre_poll_hook(Id hook);

  // Runs after a wake() was seen, in the loop (not in the signal handler).
  Id add_wake_handler(WakeHandler handler);
  void remove_wake_handler(Id handler);
  // Async-signal-safe: makes the current or next poll return.
  void wake();

  // One turn: runs the pre-poll hooks, then blocks until an fd is ready, a
  // timer is due, a hook's deadline or `deadline_us` (kNoDeadline: no limit
  // of its own) has come. A simulated clock jumps to the earliest of those
  // when poll shows nothing ready. Returns the number of fd events and
  // timers handled (wake-ups and hook deadlines count as none).
  int run_once(uint64_t deadline_us);

 private:
  struct Watch {
    int fd;
    short events;
    FdHandler handler;
    bool alive = true;
  };
  // How long poll may wait, in microseconds; -1: until something happens.
  int64_t poll_timeout_us(uint64_t now, uint64_t until, bool real_peers) const;
  int dispatch_fds(uint64_t now, uint64_t until);
  int fire_due_timers();
  void drain_wake_fd();

  Clock& clock_;
  int wake_fd_ = -1;
  bool woke_ = false;
  Id next_id_ = 1;
  std::map<Id, std::shared_ptr<Watch>> watches_;
  std::map<std::pair<uint64_t, Id>, TimerHandler> timers_;
  std::map<Id, uint64_t> timer_deadlines_;
  std::map<Id, std::shared_ptr<PrePollHook>> hooks_;
  std::map<Id, std::shared_ptr<WakeHandler>> wake_handlers_;
};

// For a backend whose bytes appear without a descriptor event (a loop,
// the modem's result words): makes the loop's current or next turn return
// at once, so that a program waiting for an event sees them. One pending
// nudge at a time, however often it is called.
class LoopNudge {
 public:
  explicit LoopNudge(EventLoop& loop) : loop_(loop) {}
  ~LoopNudge() {
    if (timer_) loop_.cancel_timer(timer_);
  }
  LoopNudge(const LoopNudge&) = delete;
  LoopNudge& operator=(const LoopNudge&) = delete;
  void nudge() {
    if (!timer_) timer_ = loop_.add_timer(loop_.now_us(), [this] { timer_ = 0; });
  }

 private:
  EventLoop& loop_;
  EventLoop::Id timer_ = 0;
};

}  // namespace host
