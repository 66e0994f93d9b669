// The shell of the Linux machine that runs the test servers, for tests that
// stop and start a cluster of their own (tests/support/pgcluster.sh, pg_ctl).
// Built for Linux that is the test's own machine. Built for Windows the test
// runs under Wine, which starts Linux programs named on a command line: the
// shell then runs on the machine Wine runs on, as the same account.
#ifndef BWK_TESTS_SUPPORT_LINUX_SHELL_H
#define BWK_TESTS_SUPPORT_LINUX_SHELL_H

#include <chrono>
#include <string>

namespace bwk::test {

// Whether this process can run Linux shell commands: always on Linux, under
// Wine on Windows, never on a Windows of its own.
bool LinuxShellAvailable();

// TEXT as one word of a shell command, in single quotes.
std::string ShellQuoted(const std::string& text);

// Runs COMMAND with /bin/sh, its standard input empty and its output passed
// on to this process's standard error. A command still running after TIMEOUT
// is killed. Returns 0 when the command succeeded; otherwise its non-zero
// exit status, 124 when it ran out of time, or -1 when it could not start.
int RunLinuxShell(const std::string& command, std::chrono::seconds timeout);

// A new empty directory that this process and the shell both reach; it goes,
// with whatever is left in it, when the object goes.
class ScratchDirectory {
 public:
  // PREFIX starts the directory's name. Throws std::runtime_error when no
  // directory could be made or the shell cannot reach it.
  explicit ScratchDirectory(const std::string& prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Its path for this process's own file calls.
  const std::string& LocalPath() const { return local_; }
  // Its path in shell commands.
  const std::string& ShellPath() const { return shell_; }

 private:
  std::string local_;
  std::string shell_;
};

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_LINUX_SHELL_H
