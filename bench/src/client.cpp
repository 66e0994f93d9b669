#include "bench/src/client.h"

#include <stdexcept>

namespace bwk::bench {

std::string_view ModeName(Mode mode) {
  switch (mode) {
    case Mode::kLibpq:
      return "libpq";
    case Mode::kDriver:
      return "driver";
    case Mode::kOdbc:
      return "odbc";
  }
  return "?";
}

Mode ModeNamed(std::string_view name) {
  for (Mode mode : kModes) {
    if (ModeName(mode) == name) return mode;
  }
  throw std::runtime_error("unknown mode '" + std::string(name) + "' (libpq, driver or odbc)");
}

std::unique_ptr<Client> Connect(Mode mode) {
  switch (mode) {
    case Mode::kLibpq:
      return ConnectLibpq();
    case Mode::kDriver:
      return ConnectDriver();
    case Mode::kOdbc:
      return ConnectOdbc();
  }
  throw std::logic_error("unknown mode");
}

}  // namespace bwk::bench
