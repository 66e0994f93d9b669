/*
 * Binds a loopback socket to a port the system picks and keeps it open, without listen, until the
 * destructor closes it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/dead_port.h"

namespace bwk::test {

DeadPort::DeadPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (socket_ < 0) throw std::runtime_error("socket() failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  const int fd = static_cast<int>(socket_);
  // The zeroed address asks for port 0, which lets the kernel choose a free one; getsockname then
  // writes the chosen port back into address.
  if (::bind(fd, raw, size) != 0 || ::getsockname(fd, raw, &size) != 0) {
    ::close(fd);
    // The destructor does not run when a constructor throws, hence the close just before.
    throw std::runtime_error("no free loopback port");
  }
  port_ = std::to_string(ntohs(address.sin_port));
}

DeadPort::~DeadPort() {
  ::close(static_cast<int>(socket_));
}

}  // namespace bwk::test
