// The console the interactive shell reads its lines from, one half per
// system: shell_console_posix.cpp (GNU readline, with history) and
// shell_console_windows.cpp (the console's own line editing).
#ifndef BWK_TOOLS_DBXSQL_SHELL_CONSOLE_H
#define BWK_TOOLS_DBXSQL_SHELL_CONSOLE_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

enum class ConsoleRead { kLine, kEnd, kInterrupt };

// While one lives, Ctrl-C at the prompt ends the read with kInterrupt and
// Ctrl-C during a statement asks the server to cancel it.
class ShellConsole {
 public:
  ShellConsole();   // takes over the interrupt handling; loads the history
  ~ShellConsole();  // gives the handling back; saves the history
  ShellConsole(const ShellConsole&) = delete;
  ShellConsole& operator=(const ShellConsole&) = delete;

  // Shows `prompt` and waits for a line, the end of input or an interrupt.
  ConsoleRead ReadLine(const std::string& prompt, std::string& line);
  // Adds what the user typed (a statement of several lines whole) to the
  // history, where there is one.
  void Remember(const std::string& line);

  // The completions of a word (the second argument) at the end of the text
  // typed before the cursor (the first), the line going on after the cursor
  // with the third, for Tab; where the console completes.
  using Completions =
      std::function<std::vector<std::string>(std::string_view, std::string_view, std::string_view)>;
  void SetCompletion(Completions completions);
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_SHELL_CONSOLE_H
