// The interactive shell in a Windows console, without readline. The
// console's own line editing keeps no history from one run to the next and
// completes nothing, so at a console dbxsql reads key presses itself
// (line_editor.h does the editing): the arrow keys, Home, End, Backspace,
// Delete, Escape, Up and Down through a history kept from run to run, and Tab
// completion. Where input or output is not a console, lines are read as
// text.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/dbxsql/history_file.h"
#include "tools/dbxsql/line_editor.h"
#include "tools/dbxsql/shell_console.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

// How long a failed read waits for the Ctrl-C handler: the console ends a
// read at Ctrl-C before it runs the handler, on a thread of its own.
constexpr DWORD kHandlerWaitMs = 200;

std::atomic<bool> gAtPrompt{false};
std::atomic<bool> gPromptInterrupted{false};
// Set while the shell edits a line itself; see OnControl.
std::atomic<bool> gEditing{false};
std::vector<std::wstring> gHistory;
ShellConsole::Completions gCompletions;

// Ctrl-C at the prompt is noted for the loop; during a statement it
// cancels it. Anything else (Ctrl-Break, closing the console) goes on to
// the system's handler, which ends the program.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  if (gEditing.load()) {
    // The line editor turned the console's own Ctrl-C handling off, so
    // Ctrl-C should come as a key press; a console that raises the event
    // all the same (Wine's on a terminal) has it put into the input as one.
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.UnicodeChar = 3;
    DWORD written;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &written);
    return TRUE;
  }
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

// The line as text, where there is no console to draw on.
ConsoleRead ReadTextLine(const std::string& prompt, std::string& line) {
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

std::wstring Widen(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  }
  return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                        nullptr, nullptr);
  }
  return narrow;
}

// The code page of the lines the shell hands on: the console's input code
// page, as a read of whole lines from the console gives them.
UINT LineCodePage() {
  const UINT page = GetConsoleCP();
  return page ? page : CP_ACP;
}

// DBXSQL_HISTORY names the file, as PSQL_HISTORY does psql's; else it is
// dbxsql_history in the user's application data folder.
std::filesystem::path HistoryPath() {
  const wchar_t* named = _wgetenv(L"DBXSQL_HISTORY");
  if (named && *named) return named;
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (!appData || !*appData) return {};
  return std::filesystem::path(appData) / L"dbxsql_history";
}

// The line on the screen, redrawn whole after each key: it starts where the
// prompt ended, and may wrap onto the lines below.
class DrawnLine {
 public:
  explicit DrawnLine(HANDLE out) : out_(out) { Begin(); }

  // Takes the cursor's place (just after a prompt) as the line's start.
  void Begin() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out_, &info);
    width_ = info.dwSize.X > 0 ? info.dwSize.X : 80;
    start_ = static_cast<long>(info.dwCursorPosition.Y) * width_ + info.dwCursorPosition.X;
    shown_ = 0;
  }

  void Draw(const std::wstring& text, std::size_t cursor) {
    MoveTo(start_);
    // A tab or a line break of a statement brought back from the history
    // shows as a blank, so that every character takes one cell.
    std::wstring cells = text;
    for (wchar_t& c : cells) {
      if (c == L'\t' || c == L'\n' || c == L'\r') c = L' ';
    }
    const std::size_t length = cells.size();
    if (shown_ > length) cells.append(shown_ - length, L' ');
    Write(cells);
    // Writing past the buffer's last line scrolls it: the start is found
    // again back from where the writing ended.
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out_, &info);
    const long end = static_cast<long>(info.dwCursorPosition.Y) * width_ + info.dwCursorPosition.X;
    start_ = std::max(0L, end - static_cast<long>(cells.size()));
    MoveTo(start_ + static_cast<long>(cursor));
    shown_ = length;
  }

  // Leaves the cursor on the next line, after the text.
  void Finish(std::size_t length, const wchar_t* mark = L"") {
    MoveTo(start_ + static_cast<long>(length));
    Write(std::wstring(mark) + L"\r\n");
  }

  void Write(const std::wstring& text) {
    DWORD written;
    WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

 private:
  void MoveTo(long place) {
    COORD at;
    at.X = static_cast<SHORT>(place % width_);
    at.Y = static_cast<SHORT>(place / width_);
    SetConsoleCursorPosition(out_, at);
  }

  HANDLE out_;
  long width_ = 80;
  long start_ = 0;
  std::size_t shown_ = 0;
};

// The edit a key press makes, or none.
bool EditOfKey(const KEY_EVENT_RECORD& key, Edit& edit) {
  switch (key.wVirtualKeyCode) {
    case VK_LEFT:
      edit = {EditKey::kLeft};
      return true;
    case VK_RIGHT:
      edit = {EditKey::kRight};
      return true;
    case VK_HOME:
      edit = {EditKey::kHome};
      return true;
    case VK_END:
      edit = {EditKey::kEnd};
      return true;
    case VK_UP:
      edit = {EditKey::kUp};
      return true;
    case VK_DOWN:
      edit = {EditKey::kDown};
      return true;
    case VK_BACK:
      edit = {EditKey::kBackspace};
      return true;
    case VK_DELETE:
      edit = {EditKey::kDelete};
      return true;
    case VK_ESCAPE:
      edit = {EditKey::kEscape};
      return true;
    case VK_RETURN:
      edit = {EditKey::kEnter};
      return true;
    default:
      break;
  }
  const wchar_t c = key.uChar.UnicodeChar;
  if (c == 3) {
    edit = {EditKey::kInterrupt};
  } else if (c == 4 || c == 26) {  // Ctrl-D, Ctrl-Z
    edit = {EditKey::kEndOfInput};
  } else if (c == L'\r' || c == L'\n') {
    edit = {EditKey::kEnter};
  } else if (c == L'\t' || c >= 0x20) {
    edit = {EditKey::kCharacter, c};
  } else {
    return false;
  }
  return true;
}

// A name or a keyword may be completed; these end the word being typed (a
// backslash begins a meta command's word and a double quote a name's).
const std::wstring kWordBreaks = L" \t\n'`@$><=;|&{(),";

// Tab: the word before the cursor completed as far as its matches agree;
// where they agree no further, the matches are listed below the line.
void Complete(LineEditor& editor, DrawnLine& drawn, const std::string& prompt) {
  if (!gCompletions) return;
  const UINT page = LineCodePage();
  const std::wstring word = WordBeforeCursor(editor.Text(), editor.Cursor(), kWordBreaks);
  const std::string typed = Narrow(editor.Text().substr(0, editor.Cursor()), page);
  const std::string after = Narrow(editor.Text().substr(editor.Cursor()), page);
  std::vector<std::wstring> matches;
  for (const std::string& match : gCompletions(typed, Narrow(word, page), after)) {
    matches.push_back(Widen(match, page));
  }
  if (matches.empty()) return;
  const std::wstring common = CommonPrefix(matches);
  if (matches.size() == 1) {
    editor.Insert(common.substr(std::min(word.size(), common.size())) + L" ");
  } else if (common.size() > word.size()) {
    editor.Insert(common.substr(word.size()));
  } else {
    std::wstring list;
    for (const std::wstring& match : matches) list += match + L"  ";
    drawn.Finish(editor.Text().size());
    drawn.Write(list + L"\r\n");
    std::cout << prompt << std::flush;
    drawn.Begin();
  }
}

// Reads key presses one at a time, so that what follows a line (the rest of
// a paste) waits for the next read.
ConsoleRead EditLine(HANDLE in, HANDLE out, const std::string& prompt, std::string& line) {
  std::cout << prompt << std::flush;
  DrawnLine drawn(out);
  LineEditor editor(gHistory);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(in, &record, 1, &read)) return ConsoleRead::kEnd;
    if (read == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (key.wVirtualKeyCode == VK_TAB) {
      Complete(editor, drawn, prompt);
      drawn.Draw(editor.Text(), editor.Cursor());
      continue;
    }
    Edit edit;
    if (!EditOfKey(key, edit)) continue;
    EditOutcome outcome = EditOutcome::kEditing;
    for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) {
      outcome = editor.Apply(edit);
      if (outcome != EditOutcome::kEditing) break;
    }
    switch (outcome) {
      case EditOutcome::kEditing:
        drawn.Draw(editor.Text(), editor.Cursor());
        break;
      case EditOutcome::kLine:
        drawn.Finish(editor.Text().size());
        line = Narrow(editor.Text(), LineCodePage());
        return ConsoleRead::kLine;
      case EditOutcome::kInterrupt:
        drawn.Finish(editor.Text().size(), L"^C");
        return ConsoleRead::kInterrupt;
      case EditOutcome::kEnd:
        drawn.Finish(0);
        return ConsoleRead::kEnd;
    }
  }
}

// Reads one line with the console's keys taken as edits. Ctrl-C comes as a
// key press, not as the handler's event, while the line is read.
ConsoleRead ReadOneLine(const std::string& prompt, std::string& line) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(in, &mode) || !GetConsoleScreenBufferInfo(out, &info)) {
    return ReadTextLine(prompt, line);
  }
  SetConsoleMode(in, mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
  gEditing.store(true);
  const ConsoleRead read = EditLine(in, out, prompt, line);
  gEditing.store(false);
  SetConsoleMode(in, mode);
  return read;
}

void LoadHistory() {
  const std::filesystem::path path = HistoryPath();
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  for (const std::string& entry : ReadHistoryEntries(file))
    gHistory.push_back(Widen(entry, CP_UTF8));
}

void SaveHistory() {
  const std::filesystem::path path = HistoryPath();
  if (path.empty()) return;
  std::vector<std::string> entries;
  for (const std::wstring& entry : gHistory) entries.push_back(Narrow(entry, CP_UTF8));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  WriteHistoryEntries(file, entries);
}

}  // namespace

ShellConsole::ShellConsole() {
  SetConsoleCtrlHandler(OnControl, TRUE);
  LoadHistory();
}

ShellConsole::~ShellConsole() {
  SaveHistory();
  SetConsoleCtrlHandler(OnControl, FALSE);
}

ConsoleRead ShellConsole::ReadLine(const std::string& prompt, std::string& line) {
  return ReadOneLine(prompt, line);
}

// The history is kept in UTF-8, whatever code page the console uses.
void ShellConsole::Remember(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  gHistory.push_back(Widen(line, LineCodePage()));
  if (gHistory.size() > 2 * kHistoryEntries) {
    gHistory.erase(gHistory.begin(), gHistory.end() - static_cast<long>(kHistoryEntries));
  }
}

void ShellConsole::SetCompletion(Completions completions) {
  gCompletions = std::move(completions);
}

}  // namespace bwk::dbxsql
