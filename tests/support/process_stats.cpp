#include "tests/support/process_stats.h"

#include <fstream>
#include <string>

namespace bwk::test {
namespace {

long StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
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

}  // namespace bwk::test
