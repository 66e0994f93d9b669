#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "tools/dbxsql/password_prompt.h"

namespace bwk::dbxsql {
namespace {

// The terminal's settings while echo is off, for a signal that ends the
// program during the prompt: it must not leave the terminal silent.
int gTty = -1;
termios gSaved{};

void RestoreAndDie(int signal) {
  if (gTty >= 0) tcsetattr(gTty, TCSAFLUSH, &gSaved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads up to a line break; false when input ends before one.
bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n' || c == '\r') return true;
    line += c;
  }
  return !line.empty();
}

}  // namespace

bool ReadPassword(const std::string& prompt, std::string& password) {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return false;
  termios saved{};
  const bool isTerminal = tcgetattr(tty, &saved) == 0;
  struct sigaction restore {
  }, previous[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  restore.sa_handler = RestoreAndDie;
  if (isTerminal) {
    gTty = tty;
    gSaved = saved;
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &restore, &previous[i]);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  WriteAll(tty, prompt);
  const bool ok = ReadLine(tty, password);
  if (isTerminal) {
    tcsetattr(tty, TCSAFLUSH, &saved);
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
    gTty = -1;
  }
  close(tty);
  return ok;
}

}  // namespace bwk::dbxsql
