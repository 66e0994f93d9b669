#include <readline/history.h>
#include <readline/readline.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/dbxsql/shell_console.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

constexpr int kHistoryLines = 1000;

volatile std::sig_atomic_t gAtPrompt = 0;
volatile std::sig_atomic_t gSignal = 0;

// At the prompt a signal is noted and handled by the loop. During a
// statement, Ctrl-C cancels it. Otherwise a signal does what it would have
// done without the shell.
void OnSignal(int signal) {
  if (gAtPrompt) {
    gSignal = signal;
    return;
  }
  if (signal == SIGINT && InterruptStatement()) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void CatchSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // select() at the prompt returns EINTR all the same; the client library's
  // reads and writes during a statement go on.
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

// The line readline handed over: a line, or nothing at end of input.
struct LineSlot {
  bool ready = false;
  bool ended = false;
  std::string line;
};
LineSlot gSlot;

void TakeLine(char* line) {
  gSlot.ready = true;
  gSlot.ended = line == nullptr;
  gSlot.line = line ? line : "";
  std::free(line);
  rl_callback_handler_remove();
}

std::string HistoryFile() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + "/.dbxsql_history" : "";
}

// Waits for a line, feeding readline one character at a time, so that a
// signal at the prompt can be seen between characters.
ConsoleRead ReadOneLine(const std::string& prompt, std::string& line) {
  gSlot.ready = false;
  rl_callback_handler_install(prompt.c_str(), TakeLine);
  gAtPrompt = 1;
  while (!gSlot.ready) {
    fd_set in;
    FD_ZERO(&in);
    FD_SET(STDIN_FILENO, &in);
    const int n = select(STDIN_FILENO + 1, &in, nullptr, nullptr, nullptr);
    if (n < 0 && errno == EINTR && gSignal) {
      const int signal = gSignal;
      gSignal = 0;
      // Leave what was typed on the screen, marked as abandoned.
      rl_point = rl_end;
      rl_redisplay();
      std::fputs(signal == SIGINT ? "^C\n" : "\n", rl_outstream ? rl_outstream : stdout);
      std::fflush(rl_outstream ? rl_outstream : stdout);
      rl_replace_line("", 1);
      rl_free_line_state();
      rl_callback_sigcleanup();
      rl_callback_handler_remove();
      gAtPrompt = 0;
      return signal == SIGINT ? ConsoleRead::kInterrupt : ConsoleRead::kEnd;
    }
    if (n > 0) rl_callback_read_char();
  }
  gAtPrompt = 0;
  if (gSlot.ended) {
    std::fputs("\n", stdout);  // Ctrl-D leaves the cursor after the prompt
    return ConsoleRead::kEnd;
  }
  line = gSlot.line;
  return ConsoleRead::kLine;
}

}  // namespace

ShellConsole::ShellConsole() {
  rl_catch_signals = 0;
  CatchSignals();
  stifle_history(kHistoryLines);
  const std::string history = HistoryFile();
  if (!history.empty()) read_history(history.c_str());
}

ShellConsole::~ShellConsole() {
  const std::string history = HistoryFile();
  if (!history.empty()) write_history(history.c_str());
}

ConsoleRead ShellConsole::ReadLine(const std::string& prompt, std::string& line) {
  return ReadOneLine(prompt, line);
}

void ShellConsole::Remember(const std::string& line) {
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
}

}  // namespace bwk::dbxsql
