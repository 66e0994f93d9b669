/*
 * Translates a mode to its name, a name back to its mode, and a mode to a connected client.
 * ModeNamed compares against ModeName's own results, so each spelling exists once. A new mode
 * needs a case in both switches, and a place in one of the searched lists to be found by name.
 */
#include "bench/src/client.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bwk::bench {

std::string_view ModeName(Mode mode) {
  switch (mode) {
    case Mode::kLibpq:
      return "libpq";
    case Mode::kDriver:
      return "driver";
    case Mode::kOdbc:
      return "odbc";
    case Mode::kLibpqSingleRow:
      return "libpq-single";
    case Mode::kLibpqChunked:
      return "libpq-chunked";
    case Mode::kDriverStream:
      return "driver-stream";
    case Mode::kLibpqPrepared:
      return "libpq-prepared";
  }
  return "?";
}

int ChunkRows() {
  const char* text = std::getenv("BWK_BENCH_CHUNK_ROWS");
  // Unset or empty gives 1000 and "250" gives 250; text that does not start with a number makes
  // stoi throw.
  return text && *text ? std::stoi(text) : 1000;
}

Mode ModeNamed(std::string_view name) {
  for (Mode mode : kModes) {
    if (ModeName(mode) == name) return mode;
  }
  for (Mode mode : kStreamModes) {
    if (ModeName(mode) == name) return mode;
  }
  // The prepared mode belongs to neither array, so it needs its own comparison.
  if (ModeName(kPreparedMode) == name) return kPreparedMode;
  throw std::runtime_error("unknown mode '" + std::string(name) + "'");
}

std::unique_ptr<Client> Connect(Mode mode) {
  switch (mode) {
    case Mode::kLibpq:
      return ConnectLibpq();
    case Mode::kDriver:
      return ConnectDriver();
    case Mode::kOdbc:
      return ConnectOdbc();
    case Mode::kLibpqSingleRow:
      return ConnectLibpq(LibpqRead::kSingleRow);
    case Mode::kLibpqChunked:
      return ConnectLibpq(LibpqRead::kChunked);
    case Mode::kDriverStream:
      return ConnectDriver(ChunkRows());
    case Mode::kLibpqPrepared:
      return ConnectLibpq(LibpqRead::kWhole, /*keyPrepared=*/true);
  }
  throw std::logic_error("unknown mode");
}

}  // namespace bwk::bench
