// The interactive shell in a Windows console, without readline: the
// console's own line editing (and its history, F7) reads whole lines.
#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>

#include "tools/dbxsql/input_runner.h"
#include "tools/dbxsql/interactive_shell.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

// How long a failed read waits for the Ctrl-C handler: the console ends a
// read at Ctrl-C before it runs the handler, on a thread of its own.
constexpr DWORD kHandlerWaitMs = 200;

std::atomic<bool> gAtPrompt{false};
std::atomic<bool> gPromptInterrupted{false};

// Ctrl-C at the prompt is noted for the loop; during a statement it
// cancels it. Anything else (Ctrl-Break, closing the console) goes on to
// the system's handler, which ends the program.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  if (gAtPrompt.load()) {
    gPromptInterrupted.store(true);
    return TRUE;
  }
  return InterruptStatement() ? TRUE : FALSE;
}

bool InterruptedAtPrompt() {
  for (DWORD waited = 0; !gPromptInterrupted.load() && waited < kHandlerWaitMs; waited += 10) {
    Sleep(10);
  }
  return gPromptInterrupted.exchange(false);
}

std::string Prompt(const Session& session, const InputRunner& runner, const std::string& db) {
  return db + (session.inTransaction ? "*" : "") + (runner.HasPending() ? "-> " : "=> ");
}

enum class Read { kLine, kEnd, kInterrupt };

Read ReadOneLine(const std::string& prompt, std::string& line) {
  std::cout << prompt << std::flush;
  gPromptInterrupted.store(false);
  gAtPrompt.store(true);
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  gAtPrompt.store(false);
  if (read) return Read::kLine;
  std::cin.clear();
  if (InterruptedAtPrompt()) {
    std::cout << "^C\n";
    return Read::kInterrupt;
  }
  std::cout << "\n";  // Ctrl-Z leaves the cursor after the prompt
  return Read::kEnd;
}

}  // namespace

void RunInteractiveShell(Session& session) {
  SetConsoleCtrlHandler(OnControl, TRUE);
  const std::string& server = session.settings().serverName;
  const std::string database = server.substr(server.rfind('/') + 1);

  InputRunner runner(session, "", false);
  for (;;) {
    std::string line;
    const Read read = ReadOneLine(Prompt(session, runner, database), line);
    if (read == Read::kInterrupt) {
      runner.DiscardPending();
      continue;
    }
    if (read == Read::kEnd) break;
    const CancelScope cancellable(session.connection());
    if (!runner.AddLine(line)) break;
  }
  SetConsoleCtrlHandler(OnControl, FALSE);
}

}  // namespace bwk::dbxsql
