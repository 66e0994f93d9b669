#include <cerrno>
#include <cstring>

#include "tools/dbxsql/command_pipe.h"

namespace bwk::dbxsql {

std::FILE* OpenCommandPipe(const std::string& command, std::string& error) {
  std::fflush(stdout);
  errno = 0;
  // Binary, as a file of \o is written: the text's line ends stay as they are.
  std::FILE* pipe = _popen(command.c_str(), "wb");
  if (!pipe) error = "cannot start " + command + ": " + std::strerror(errno ? errno : EIO);
  return pipe;
}

void CloseCommandPipe(std::FILE* pipe) {
  _pclose(pipe);
}

}  // namespace bwk::dbxsql
