// What a process has used: the CPU time, for charging each client with the
// work its server backend did for it, and this process's peak memory.
#ifndef BWK_BENCH_PROCESS_CPU_H
#define BWK_BENCH_PROCESS_CPU_H

#include <cstdint>

namespace bwk::bench {

// Nanoseconds the process has spent on a CPU (/proc/PID/schedstat), or -1
// when the system does not tell.
std::int64_t ProcessCpuNanoseconds(int pid);

// This process's peak resident size so far, in kilobytes.
long PeakResidentKilobytes();

}  // namespace bwk::bench

#endif  // BWK_BENCH_PROCESS_CPU_H
