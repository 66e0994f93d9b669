// The resident sizes of a Windows process (its working set) and its open
// handles.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/process_stats.h"

namespace bwk::test {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return {};
  return counters;
}

// One entry of the system's handle table (SystemExtendedHandleInformation,
// class 64 of NtQuerySystemInformation), and the table's head.
struct HandleEntry {
  void* object;
  ULONG_PTR process_id;
  ULONG_PTR handle;
  ULONG access;
  USHORT creator_back_trace_index;
  USHORT object_type_index;
  ULONG attributes;
  ULONG reserved;
};
struct HandleTableHead {
  ULONG_PTR count;
  ULONG_PTR reserved;
};

constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using QuerySystemInformation = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);

}  // namespace

// GetProcessHandleCount would be the plain call, but Wine answers it with 0
// whatever the process holds; the system's handle table, filtered to this
// process, is right under both.
long OpenHandleCount() {
  const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<std::uint8_t> buffer(1u << 16);
  LONG status = kStatusInfoLengthMismatch;
  for (int attempt = 0; attempt < 12 && status == kStatusInfoLengthMismatch; ++attempt) {
    ULONG needed = 0;
    status = query(kSystemExtendedHandleInformation, buffer.data(),
                   static_cast<ULONG>(buffer.size()), &needed);
    if (status == kStatusInfoLengthMismatch)
      buffer.resize(std::max<size_t>(needed, buffer.size() * 2));
  }
  if (status != 0) return -1;
  const auto* head = reinterpret_cast<const HandleTableHead*>(buffer.data());
  const auto* entries = reinterpret_cast<const HandleEntry*>(head + 1);
  const size_t fit = (buffer.size() - sizeof *head) / sizeof *entries;
  const ULONG_PTR self = ::GetCurrentProcessId();
  long n = 0;
  for (size_t i = 0; i < std::min<size_t>(head->count, fit); ++i)
    n += entries[i].process_id == self;
  return n;
}

long ResidentKilobytes() {
  return static_cast<long>(Counters().WorkingSetSize / 1024);
}
long PeakResidentKilobytes() {
  return static_cast<long>(Counters().PeakWorkingSetSize / 1024);
}

}  // namespace bwk::test
