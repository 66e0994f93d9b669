#include <readline/history.h>
#include <readline/readline.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/dbxsql/history_file.h"
#include "tools/dbxsql/shell_console.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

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

// Replaces `from` by `to` in every history entry.
void TranslateHistory(char from, char to) {
  for (int i = 0; i < history_length; ++i) {
    HIST_ENTRY* entry = history_get(history_base + i);
    if (!entry || !std::strchr(entry->line, from)) continue;
    std::string line = entry->line;
    for (char& c : line) {
      if (c == from) c = to;
    }
    HIST_ENTRY* old = replace_history_entry(i, line.c_str(), entry->data);
    if (old) free_history_entry(old);
  }
}

ShellConsole::Completions gCompletions;
std::vector<std::string> gMatches;

// readline's generator: the matches one at a time, each in memory of its own.
char* NextMatch(const char* word, int state) {
  static std::size_t next = 0;
  if (state == 0) {
    const std::string_view line(rl_line_buffer, static_cast<std::size_t>(rl_end));
    const auto point = static_cast<std::size_t>(rl_point);
    gMatches = gCompletions ? gCompletions(line.substr(0, point), word, line.substr(point))
                            : std::vector<std::string>{};
    next = 0;
  }
  return next < gMatches.size() ? strdup(gMatches[next++].c_str()) : nullptr;
}

char** Complete(const char* word, int, int) {
  rl_attempted_completion_over = 1;  // no file names instead
  return rl_completion_matches(word, NextMatch);
}

// DBXSQL_HISTORY names the file, as PSQL_HISTORY does psql's.
std::string HistoryFile() {
  const char* named = std::getenv("DBXSQL_HISTORY");
  if (named && *named) return named;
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
  stifle_history(static_cast<int>(kHistoryEntries));
  const std::string history = HistoryFile();
  if (!history.empty()) read_history(history.c_str());
  TranslateHistory(kLineBreakInHistoryFile, '\n');
}

ShellConsole::~ShellConsole() {
  const std::string history = HistoryFile();
  TranslateHistory('\n', kLineBreakInHistoryFile);
  if (!history.empty()) write_history(history.c_str());
}

ConsoleRead ShellConsole::ReadLine(const std::string& prompt, std::string& line) {
  return ReadOneLine(prompt, line);
}

void ShellConsole::SetCompletion(Completions completions) {
  gCompletions = std::move(completions);
  // A backslash begins a meta command's word and a double quote a name's,
  // so neither parts words.
  static char breaks[] = " \t\n'`@$><=;|&{(),";
  rl_completer_word_break_characters = breaks;
  rl_attempted_completion_function = Complete;
}

void ShellConsole::Remember(const std::string& line) {
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
}

}  // namespace bwk::dbxsql
