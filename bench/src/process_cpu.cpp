/*
 * Takes a process's CPU time from the first number in its schedstat file, and this process's peak
 * memory from getrusage.
 */
#include "bench/src/process_cpu.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace bwk::bench {

std::int64_t ProcessCpuNanoseconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  std::int64_t nanoseconds = -1;
  if (!(in >> nanoseconds)) return -1;
  return nanoseconds;
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes already.
  return usage.ru_maxrss;
}

}  // namespace bwk::bench
