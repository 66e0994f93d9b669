#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/dbxsql/console.h"

namespace bwk::dbxsql {
namespace {

// The console's code pages before dbxsql changed them; 0 for one it left.
UINT gSavedInputCodePage = 0;
UINT gSavedOutputCodePage = 0;

void RestoreConsoleCodePages() {
  if (gSavedInputCodePage) SetConsoleCP(gSavedInputCodePage);
  if (gSavedOutputCodePage) SetConsoleOutputCP(gSavedOutputCodePage);
}

// Runs last of the control handlers, when the others let Ctrl-Break or the
// console's closing end the program, which then skips `atexit`.
BOOL WINAPI RestoreOnControl(DWORD) {
  RestoreConsoleCodePages();
  return FALSE;
}

bool ClientEncodingNamed() {
  const char* encoding = std::getenv("PGCLIENTENCODING");
  const char* options = std::getenv("PGOPTIONS");
  return (encoding && *encoding) || (options && std::strstr(options, "client_encoding"));
}

}  // namespace

void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardInputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::string LoginName() {
  char name[257];  // UNLEN + 1
  DWORD size = sizeof name;
  return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

// The console reads and shows 8-bit text in code pages of its own, by
// default the OEM one (850, 437), while the driver has the server speak the
// ANSI code page (1252): an accented letter typed at the prompt would reach
// the server as another byte, or as one it refuses, and one printed would
// show as another character. So while dbxsql runs, the console uses the
// ANSI code page; the old ones come back when it ends. An encoding the user
// named is the user's to match with the console.
void UseTerminalEncoding() {
  static bool switched = false;
  if (switched || ClientEncodingNamed()) return;
  switched = true;
  const UINT ansi = GetACP();
  const UINT input = GetConsoleCP();  // 0 without a console
  if (input != 0 && input != ansi && SetConsoleCP(ansi)) gSavedInputCodePage = input;
  const UINT output = GetConsoleOutputCP();
  if (output != 0 && output != ansi && SetConsoleOutputCP(ansi)) gSavedOutputCodePage = output;
  if (gSavedInputCodePage || gSavedOutputCodePage) {
    std::atexit(RestoreConsoleCodePages);
    SetConsoleCtrlHandler(RestoreOnControl, TRUE);
  }
}

void WriteToStandardError(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

}  // namespace bwk::dbxsql
