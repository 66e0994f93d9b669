/*
 * Measures the visible console window, not the whole screen buffer, giving 0 when standard output
 * is no console.
 */
#include <windows.h>

#include "tools/dbxsql/terminal_width.h"

namespace bwk::dbxsql {

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::size_t TerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  // Bottom is inclusive, so 0 to 24 makes 25 rows.
  return static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
}

}  // namespace bwk::dbxsql
