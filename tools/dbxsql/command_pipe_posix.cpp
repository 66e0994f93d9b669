#include <cerrno>
#include <csignal>
#include <cstring>

#include "tools/dbxsql/command_pipe.h"

namespace bwk::dbxsql {
namespace {

struct sigaction gOldPipe;

}  // namespace

std::FILE* OpenCommandPipe(const std::string& command, std::string& error) {
  std::fflush(stdout);
  // A command that stops reading early: writes fail with EPIPE, not SIGPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &gOldPipe);
  errno = 0;
  std::FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) {
    error = "cannot start " + command + ": " + std::strerror(errno ? errno : EIO);
    sigaction(SIGPIPE, &gOldPipe, nullptr);
  }
  return pipe;
}

void CloseCommandPipe(std::FILE* pipe) {
  pclose(pipe);
  sigaction(SIGPIPE, &gOldPipe, nullptr);
}

}  // namespace bwk::dbxsql
