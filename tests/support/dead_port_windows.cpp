/*
 * Holds a loopback port through a Winsock socket that is bound but never put into listening. The
 * constructor starts Winsock first, since socket() fails without it.
 */
#include <winsock2.h>

#include <stdexcept>

#include "tests/support/dead_port.h"

namespace bwk::test {
namespace {

// Winsock counts its users; this one stays for the life of the process.
void StartWinsock() {
  // The static runs WSAStartup once and remembers the outcome, so after a failure every later call
  // throws as well.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}

}  // namespace

DeadPort::DeadPort() {
  StartWinsock();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) throw std::runtime_error("socket() failed");
  // SOCKET is an unsigned handle as wide as a pointer, so it fits intptr_t and the destructor's
  // cast restores it.
  socket_ = static_cast<std::intptr_t>(s);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  // Port 0 in the zeroed address makes the system choose; getsockname reports which port it took.
  if (::bind(s, raw, size) != 0 || ::getsockname(s, raw, &size) != 0) {
    ::closesocket(s);
    throw std::runtime_error("no free loopback port");
  }
  port_ = std::to_string(ntohs(address.sin_port));
}

DeadPort::~DeadPort() {
  ::closesocket(static_cast<SOCKET>(socket_));
}

}  // namespace bwk::test
