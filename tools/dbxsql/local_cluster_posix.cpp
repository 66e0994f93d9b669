#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/dbxsql/local_cluster.h"

extern char** environ;

namespace bwk::dbxsql {
namespace {

// Starts a program with standard input and output on /dev/null (standard
// error stays, for the script's own messages), in a process group of its
// own, with the signals the guardian ignores set back to their defaults (a
// shell cannot trap a signal that was ignored when it started). Returns its
// process id, or -1 when it could not run.
pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status of a finished child, or -1 when it died of a signal.
int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for a child and returns its exit status (-1: killed, or not run).
int WaitFor(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitStatus(status);
}

volatile sig_atomic_t gTerminate = 0;

void NoteSignal(int) {
  gTerminate = 1;
}

// True when dbxsql is gone (the pipe closed) or the guardian got SIGTERM,
// after waiting up to `timeoutMs` (-1: for as long as it takes).
bool HostGone(int pipe, int timeoutMs) {
  pollfd watch{pipe, POLLIN, 0};
  const int ready = poll(&watch, 1, timeoutMs);
  return gTerminate || ready > 0;
}

// Runs the start script and waits for it; when dbxsql goes meanwhile, the
// start is interrupted (its whole process group, which its clean-up
// handles) and waited for, so that the stop that follows never runs beside
// it. Returns the script's exit status and whether dbxsql is gone.
std::pair<int, bool> RunStart(const std::vector<std::string>& argv, int pipe) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return {-1, false};
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return {ExitStatus(status), false};
    if (HostGone(pipe, 50)) {
      kill(-pid, SIGTERM);
      return {WaitFor(pid), true};
    }
  }
}

// The guardian's life: start the server and report how that went, wait for
// the pipe to close (or SIGTERM), then stop the server and remove the
// directory.
[[noreturn]] void Guard(int pipe, int report, const std::vector<std::string>& start,
                        const std::string& script, const std::string& dir) {
  setpgid(0, 0);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction wake {};
  wake.sa_handler = NoteSignal;  // no SA_RESTART: poll returns at once
  sigaction(SIGTERM, &wake, nullptr);
  auto [status, gone] = RunStart(start, pipe);
  const char started = status == 0 ? 1 : 0;
  while (write(report, &started, 1) < 0 && errno == EINTR) {
  }
  close(report);
  while (!gone) gone = HostGone(pipe, -1);
  WaitFor(Spawn({script, "stop", dir}));
  rmdir(dir.c_str());
  _exit(0);
}

}  // namespace

bool LocalCluster::StartGuardian(const std::vector<std::string>& start, const std::string& script,
                                 std::string& error) {
  int lifeline[2], report[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(lifeline[0]);
    close(lifeline[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    for (int fd : {lifeline[0], lifeline[1], report[0], report[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    close(lifeline[1]);
    close(report[0]);
    Guard(lifeline[0], report[1], start, script, dir_);
  }
  close(lifeline[0]);
  close(report[1]);
  guardPipe_ = lifeline[1];
  guardian_ = pid;
  // The guardian's report: one byte, 1 when the server started.
  char started = 0;
  ssize_t got;
  while ((got = read(report[0], &started, 1)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got != 1 || started != 1) {
    error = "the throwaway PostgreSQL server did not start (" + script + ")";
    return false;
  }
  return true;
}

bool LocalCluster::Start(const std::string& script, const std::string& pgbin, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dbxsql.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a directory for the server: " + std::string(std::strerror(errno));
    return false;
  }
  dir_ = pattern;
  std::vector<std::string> argv = {script, "start", dir_};
  if (!pgbin.empty()) argv.push_back(pgbin);
  if (!StartGuardian(argv, script, error)) {
    if (guardian_ <= 0) rmdir(dir_.c_str());  // else the guardian removes it
    return false;
  }
  std::ifstream file(dir_ + "/env");
  std::stringstream text;
  text << file.rdbuf();
  env_ = ParseEnvFile(text.str());
  if (Setting("BWK_PGPORT").empty()) {
    error = "the server's settings are missing from " + dir_ + "/env";
    return false;
  }
  return true;
}

void LocalCluster::Stop() {
  if (guardian_ <= 0) return;
  close(guardPipe_);
  int status;
  while (waitpid(guardian_, &status, 0) < 0 && errno == EINTR) {
  }
  guardian_ = -1;
  guardPipe_ = -1;
}

bool LocalCluster::Offered() {
  return true;
}

}  // namespace bwk::dbxsql
