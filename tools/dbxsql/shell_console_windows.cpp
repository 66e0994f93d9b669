// The interactive shell in a Windows console, without readline: the
// console's own line editing (and its history, F7) reads whole lines.
#include <windows.h>

#include <atomic>
#include <iostream>
#include <string>

#include "tools/dbxsql/shell_console.h"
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

ConsoleRead ReadOneLine(const std::string& prompt, std::string& line) {
  std::cout << prompt << std::flush;
  gPromptInterrupted.store(false);
  gAtPrompt.store(true);
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  gAtPrompt.store(false);
  if (read) return ConsoleRead::kLine;
  std::cin.clear();
  if (InterruptedAtPrompt()) {
    std::cout << "^C\n";
    return ConsoleRead::kInterrupt;
  }
  std::cout << "\n";  // Ctrl-Z leaves the cursor after the prompt
  return ConsoleRead::kEnd;
}

}  // namespace

ShellConsole::ShellConsole() {
  SetConsoleCtrlHandler(OnControl, TRUE);
}

ShellConsole::~ShellConsole() {
  SetConsoleCtrlHandler(OnControl, FALSE);
}

ConsoleRead ShellConsole::ReadLine(const std::string& prompt, std::string& line) {
  return ReadOneLine(prompt, line);
}

// The console keeps its own history (F7).
void ShellConsole::Remember(const std::string&) {}

// The console's own line editing completes nothing.
void ShellConsole::SetCompletion(Completions) {}

}  // namespace bwk::dbxsql
