// A raw TCP peer on the loopback interface for in-process tests: accepts
// one client, sends it a stream as fast as the connection takes it once
// told to start, and records everything the client sends back. It runs in
// real time on a thread of its own; a client that stops reading holds it
// back through the kernel, as a real server is held back.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zoka_test {

class StreamPeer {
 public:
  StreamPeer();
  ~StreamPeer();
  StreamPeer(const StreamPeer&) = delete;
  StreamPeer& operator=(const StreamPeer&) = delete;

  // "127.0.0.1:port"
  std::string address() const;

  // Starts sending `stream` (once a client is connected).
  void send(std::string stream);
  size_t bytes_sent() const { return sent_; }
  bool all_sent() const;

  std::string received() const;

 private:
  void run();

  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> sent_{0};
  mutable std::mutex mutex_;
  std::string stream_;
  bool stream_given_ = false;
  std::string received_;
  std::thread thread_;
};

}  // namespace zoka_test
