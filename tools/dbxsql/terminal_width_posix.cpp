/*
 * Reads the terminal's window size through ioctl on standard output, giving 0 for columns and rows
 * when that fails.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/dbxsql/terminal_width.h"

namespace bwk::dbxsql {

std::size_t TerminalColumns() {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::size_t TerminalRows() {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

}  // namespace bwk::dbxsql
