// The few operating system calls the tests make themselves, so that the same
// test sources build for Linux and for Windows: environment variables. (The
// driver library is loaded as every host here loads it, by the host kit.)
#ifndef BWK_TESTS_SUPPORT_TEST_PLATFORM_H
#define BWK_TESTS_SUPPORT_TEST_PLATFORM_H

#include <string>

namespace bwk::test {

// Sets (or replaces) an environment variable of this process.
void SetEnvironment(const char* name, const std::string& value);
// Removes an environment variable of this process.
void UnsetEnvironment(const char* name);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_TEST_PLATFORM_H
