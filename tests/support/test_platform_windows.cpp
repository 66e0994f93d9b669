#include <stdlib.h>
#include <windows.h>

#include <stdexcept>

#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

std::string LastErrorText() {
  return "Windows error " + std::to_string(::GetLastError());
}

}  // namespace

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

void* LoadLibraryExport(const std::string& path, const char* name) {
  HMODULE lib = ::LoadLibraryA(path.c_str());
  if (!lib) throw std::runtime_error("LoadLibrary " + path + ": " + LastErrorText());
  auto entry = reinterpret_cast<void*>(::GetProcAddress(lib, name));
  if (!entry)
    throw std::runtime_error("GetProcAddress " + std::string(name) + ": " + LastErrorText());
  return entry;
}

}  // namespace bwk::test
