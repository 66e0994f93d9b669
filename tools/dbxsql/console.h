// What dbxsql needs of the terminal (console) and the user's account, with
// one half per system: console_posix.cpp, console_windows.cpp.
#ifndef BWK_TOOLS_DBXSQL_CONSOLE_H
#define BWK_TOOLS_DBXSQL_CONSOLE_H

#include <string>

namespace bwk::dbxsql {

// Sets up standard output and error before anything is printed. On Windows
// they pass bytes as they are, so that lines end as on Linux ("\n", and the
// "\r\n" of CSV) and not with an extra "\r" of the C runtime's text mode.
void PrepareStandardStreams();

// Whether standard input is a terminal (a console) and not a file or pipe.
bool StandardInputIsTerminal();

// The name of the account dbxsql runs as, or empty text.
std::string LoginName();

// Has the terminal and the server agree on an encoding when the user named
// none. On POSIX systems the client library asks the server for the
// locale's (PGCLIENTENCODING "auto"). On Windows the driver itself asks for
// the ANSI code page (the client library's "auto" there knows no code page),
// so the console is switched to that code page until dbxsql ends.
void UseTerminalEncoding();

// Writes `text` to standard error; safe in a signal handler.
void WriteToStandardError(const char* text);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CONSOLE_H
