/*
 * Answers loopback datagrams from a worker thread with what the handler returns, and keeps a copy
 * of each request. The constructor binds two sockets and starts Serve, which polls, records, calls
 * the handler and sends. Requests is shared with the test's thread under Lock, and Stop ends the
 * loop.
 */
#include "UdpResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// The zeroed port lets the kernel pick a free one, which getsockname reads back; port is left
// alone on failure.
int BindLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

UdpResponder::UdpResponder(Handler handler) : Respond(std::move(handler)) {
  int otherPort = 0;
  Socket = BindLoopback(BoundPort);
  OtherSocket = BindLoopback(otherPort);
  if (Bound()) Worker = std::thread([this] { Serve(); });
}

UdpResponder::~UdpResponder() {
  Stop = true;
  // Joined before the sockets are closed, because Serve uses them until it returns.
  if (Worker.joinable()) Worker.join();
  if (Socket >= 0) close(Socket);
  if (OtherSocket >= 0) close(OtherSocket);
}

std::vector<std::string> UdpResponder::Received() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Requests;
}

void UdpResponder::Serve() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string buffer(65536, '\0');
  while (!Stop && std::chrono::steady_clock::now() < end) {
    pollfd waiting{Socket, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t size =
        recvfrom(Socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size < 0) continue;
    const std::string request(buffer.data(), static_cast<std::size_t>(size));
    {
      // Released before the handler runs, so the handler may itself call Received. Recording comes
      // before sending, so a client holding an answer finds its request listed.
      std::lock_guard<std::mutex> guard(Lock);
      Requests.push_back(request);
    }
    for (const Answer& answer : Respond(request)) {
      sendto(answer.FromOtherPort ? OtherSocket : Socket, answer.Bytes.data(), answer.Bytes.size(), 0,
             reinterpret_cast<sockaddr*>(&from), fromLength);
    }
  }
}
