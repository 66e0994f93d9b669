#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tests/support/linux_shell.h"

namespace bwk::test {

bool LinuxShellAvailable() {
  return true;
}

// coreutils' timeout ends the command's whole process group (a server that
// pg_ctl starts leaves it for a session of its own) and exits with 124.
int RunLinuxShell(const std::string& command, std::chrono::seconds timeout) {
  const std::string line = "timeout -k 5 " + std::to_string(timeout.count()) + " /bin/sh -c " +
                           ShellQuoted(command) + " </dev/null >&2";
  const int status = std::system(line.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  local_ = shell_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(local_, ignored);
}

}  // namespace bwk::test
