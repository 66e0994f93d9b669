// The test process's own resident memory and open descriptors, for tests
// that show they stay flat.
#ifndef BWK_TESTS_SUPPORT_PROCESS_STATS_H
#define BWK_TESTS_SUPPORT_PROCESS_STATS_H

namespace bwk::test {

// Resident size now (VmRSS), in kilobytes.
long ResidentKilobytes();
// The largest resident size so far (VmHWM), in kilobytes.
long PeakResidentKilobytes();
// The files, sockets and other kernel objects the process holds open: its
// descriptors on Linux, its handles on Windows. -1 when unknown.
long OpenHandleCount();

// AddressSanitizer's quarantine holds freed memory back, so resident sizes
// say nothing about leaks there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentSizeMeaningful = false;
#else
inline constexpr bool kResidentSizeMeaningful = true;
#endif

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_PROCESS_STATS_H
