#include <windows.h>

#include <atomic>

#include "tools/dbxsql/password_prompt.h"

namespace bwk::dbxsql {
namespace {

// The console's input mode while echo is off, for a Ctrl-C that ends the
// program during the prompt: the console it leaves must echo again.
std::atomic<HANDLE> gInput{nullptr};
DWORD gSavedMode = 0;

BOOL WINAPI RestoreEcho(DWORD) {
  if (HANDLE input = gInput.load()) SetConsoleMode(input, gSavedMode);
  return FALSE;  // the next handler, in the end the system's, ends the program
}

void WriteAll(HANDLE output, const std::string& text) {
  DWORD written;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reads up to a line break; false when input ends before one.
bool ReadLine(HANDLE input, std::string& line) {
  line.clear();
  char c;
  DWORD n;
  while (ReadFile(input, &c, 1, &n, nullptr) && n == 1) {
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
  return !line.empty();
}

}  // namespace

bool ReadPassword(const std::string& prompt, std::string& password) {
  // The console itself, whatever standard input and output were redirected to.
  HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  DWORD saved;
  const bool isConsole = GetConsoleMode(input, &saved) != 0;
  if (isConsole) {
    gSavedMode = saved;
    gInput.store(input);
    SetConsoleCtrlHandler(RestoreEcho, TRUE);
    SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    // Wine's console on a Unix terminal leaves the terminal echoing until
    // the console's input is first used: a password typed the moment the
    // prompt shows would appear on the screen. A peek takes the terminal
    // over now; on Windows it only looks at the input queue.
    INPUT_RECORD ignored;
    DWORD count;
    PeekConsoleInputA(input, &ignored, 1, &count);
  }
  if (output != INVALID_HANDLE_VALUE) WriteAll(output, prompt);
  const bool ok = ReadLine(input, password);
  if (isConsole) {
    SetConsoleMode(input, saved);
    SetConsoleCtrlHandler(RestoreEcho, FALSE);
    gInput.store(nullptr);
    // The line break the user typed was not echoed.
    if (output != INVALID_HANDLE_VALUE) WriteAll(output, "\n");
  }
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  CloseHandle(input);
  return ok;
}

}  // namespace bwk::dbxsql
