#pragma once
// A small UDP peer on the loopback address for the tests of the server modes, for what a real
// game server will not do: it answers each datagram it receives with whatever the test's
// handler gives (nothing, garbage, a reply from a second port), and records what it received.
// It runs in a thread of its own, waits in slices of 20 ms, and stops when destroyed or after
// at most 60 seconds, so a test that forgets it can never hang.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class UdpResponder {
 public:
  struct Answer {
    std::string Bytes;
    bool FromOtherPort = false;  // sent from a second socket, so from another port
  };
  using Handler = std::function<std::vector<Answer>(std::string_view request)>;

  // Binds 127.0.0.1 on a free port; Bound() tells whether that worked.
  explicit UdpResponder(Handler handler);
  ~UdpResponder();
  UdpResponder(const UdpResponder&) = delete;
  UdpResponder& operator=(const UdpResponder&) = delete;

  bool Bound() const { return Socket >= 0 && OtherSocket >= 0; }
  int Port() const { return BoundPort; }
  std::vector<std::string> Received() const;

 private:
  void Serve();

  Handler Respond;
  int Socket = -1;
  int OtherSocket = -1;
  int BoundPort = 0;
  std::atomic<bool> Stop{false};
  mutable std::mutex Lock;
  std::vector<std::string> Requests;
  std::thread Worker;
};

// The four bytes that start every connectionless datagram.
inline const std::string Oob = "\xff\xff\xff\xff";
