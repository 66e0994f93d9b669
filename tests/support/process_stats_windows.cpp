// The resident sizes of a Windows process: its working set.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "tests/support/process_stats.h"

namespace bwk::test {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return {};
  return counters;
}

}  // namespace

long ResidentKilobytes() {
  return static_cast<long>(Counters().WorkingSetSize / 1024);
}
long PeakResidentKilobytes() {
  return static_cast<long>(Counters().PeakWorkingSetSize / 1024);
}

}  // namespace bwk::test
