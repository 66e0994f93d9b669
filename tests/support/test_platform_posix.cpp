/*
 * Changes the process environment through the POSIX calls; setenv's 1 replaces an existing value.
 */
#include <stdlib.h>

#include "tests/support/test_platform.h"

namespace bwk::test {

void SetEnvironment(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

void UnsetEnvironment(const char* name) {
  ::unsetenv(name);
}

}  // namespace bwk::test
