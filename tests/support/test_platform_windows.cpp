#include <stdlib.h>
#include <windows.h>

#include "tests/support/test_platform.h"

namespace bwk::test {

// Both the C runtime's copy of the environment (getenv) and the process's
// (GetEnvironmentVariable, which the driver and libpq.dll read) change.
void SetEnvironment(const char* name, const std::string& value) {
  ::_putenv_s(name, value.c_str());
  ::SetEnvironmentVariableA(name, value.c_str());
}

void UnsetEnvironment(const char* name) {
  ::_putenv_s(name, "");
  ::SetEnvironmentVariableA(name, nullptr);
}

}  // namespace bwk::test
