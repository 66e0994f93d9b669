/*
 * Reads the process's own figures from /proc/self: memory sizes from the status file, descriptors
 * by listing a directory.
 */
#include "tests/support/process_stats.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bwk::test {
namespace {

long StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // In "VmRSS:   5120 kB" stol skips the blanks and stops at the unit, giving 5120.
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

}  // namespace

long ResidentKilobytes() {
  return StatusKilobytes("VmRSS:");
}
long PeakResidentKilobytes() {
  return StatusKilobytes("VmHWM:");
}

// The entries of /proc/self/fd, the listing's own descriptor among them.
long OpenHandleCount() {
  std::error_code error;
  long n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++n;
  }
  // A failed step also ends the loop, so the partial count is dropped.
  return error ? -1 : n;
}

}  // namespace bwk::test
