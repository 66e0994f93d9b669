// Output sent to a shell command (\o |COMMAND, \g |COMMAND), as psql sends
// it: the command runs as the user typed it, through the system's shell,
// its standard input the text written here. One half per system:
// command_pipe_posix.cpp (popen) and command_pipe_windows.cpp (_popen).
#ifndef BWK_TOOLS_DBXSQL_COMMAND_PIPE_H
#define BWK_TOOLS_DBXSQL_COMMAND_PIPE_H

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace bwk::dbxsql {

// Starts `command` with its standard input a pipe from this process; null
// (with the system's reason in `error`) when it cannot be started. While a
// command runs, a write to one that has ended fails instead of ending
// dbxsql.
std::FILE* OpenCommandPipe(const std::string& command, std::string& error);
// Closes the pipe and waits for the command to end.
void CloseCommandPipe(std::FILE* pipe);

// A stream into a command's standard input; the destructor closes the pipe
// and waits for the command, so that what it prints comes before what
// dbxsql prints next.
class CommandPipe : private std::streambuf {
 public:
  // The stream of a started command, or null with the reason in `error`.
  static std::unique_ptr<CommandPipe> Open(const std::string& command, std::string& error);
  ~CommandPipe() override;
  CommandPipe(const CommandPipe&) = delete;
  CommandPipe& operator=(const CommandPipe&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  explicit CommandPipe(std::FILE* pipe);
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

  std::FILE* pipe_;
  std::ostream stream_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_COMMAND_PIPE_H
