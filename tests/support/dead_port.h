// A loopback port that is bound but never listens: every connect to it is
// refused, as to a server that is down, and no other process can take the
// port while the object lives.
#ifndef BWK_TESTS_SUPPORT_DEAD_PORT_H
#define BWK_TESTS_SUPPORT_DEAD_PORT_H

#include <cstdint>
#include <string>

namespace bwk::test {

class DeadPort {
 public:
  DeadPort();  // throws std::runtime_error when no port can be had
  ~DeadPort();
  DeadPort(const DeadPort&) = delete;
  DeadPort& operator=(const DeadPort&) = delete;

  const std::string& port() const { return port_; }

 private:
  std::intptr_t socket_;
  std::string port_;
};

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_DEAD_PORT_H
