#include "tools/dbxsql/local_cluster.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace bwk::dbxsql {
namespace {

// Runs a program with its standard output sent to /dev/null (standard
// error stays, for the script's own messages) and waits for it. Returns its
// exit status, or -1 when it could not run or died of a signal.
int RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void NoteSignal(int) {}

// The guardian's life: wait for the pipe to close (or SIGTERM), then stop
// the server and remove the directory.
[[noreturn]] void Guard(int pipe, const std::string& script, const std::string& dir) {
  setpgid(0, 0);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction wake {};
  wake.sa_handler = NoteSignal;  // no SA_RESTART: read returns at once
  sigaction(SIGTERM, &wake, nullptr);
  char c;
  while (read(pipe, &c, 1) > 0) {
  }
  RunQuietly({script, "stop", dir});
  rmdir(dir.c_str());
  _exit(0);
}

}  // namespace

std::map<std::string, std::string> ParseEnvFile(std::string_view text) {
  std::map<std::string, std::string> env;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
      value = value.substr(1, value.size() - 2);
    }
    env[line.substr(0, eq)] = value;
  }
  return env;
}

bool LocalCluster::StartGuardian(const std::string& script, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[1]);
    Guard(fds[0], script, dir_);
  }
  close(fds[0]);
  guardPipe_ = fds[1];
  guardian_ = pid;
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
  if (!StartGuardian(script, error)) return false;
  std::vector<std::string> argv = {script, "start", dir_};
  if (!pgbin.empty()) argv.push_back(pgbin);
  if (RunQuietly(argv) != 0) {
    error = "the throwaway PostgreSQL server did not start (" + script + ")";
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

std::string LocalCluster::Setting(const std::string& key) const {
  const auto it = env_.find(key);
  return it == env_.end() ? "" : it->second;
}

std::string LocalCluster::ServerName(const std::string& database) const {
  return Setting("BWK_PGHOST") + ":" + Setting("BWK_PGPORT") + "/" + database;
}

}  // namespace bwk::dbxsql
