// The few operating system calls the tests make themselves, so that the same
// test sources build for Linux and for Windows: environment variables and
// loading the driver library as a host does.
#ifndef BWK_TESTS_SUPPORT_TEST_PLATFORM_H
#define BWK_TESTS_SUPPORT_TEST_PLATFORM_H

#include <string>

namespace bwk::test {

// Sets (or replaces) an environment variable of this process.
void SetEnvironment(const char* name, const std::string& value);
// Removes an environment variable of this process.
void UnsetEnvironment(const char* name);

// Loads the library at `path` and returns the address of its export `name`.
// Throws std::runtime_error with the system's reason when either fails. The
// library stays loaded.
void* LoadLibraryExport(const std::string& path, const char* name);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_TEST_PLATFORM_H
