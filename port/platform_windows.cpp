// winsock2.h before windows.h, which would bring in the old winsock.h.
#include <windows.h>
#include <winsock2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "port/platform.h"

namespace bwk::platform {
namespace {

// The directory part of a module's file name, or empty text.
std::string ModuleDirectory(HMODULE module) {
  // The buffer doubles from MAX_PATH until the name fits: 260, 520, 1040 and so on.
  std::vector<char> name(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    // A name that was cut short makes the call return the whole buffer size, so only a smaller
    // count proves the text complete.
    if (n < name.size()) {
      std::string path(name.data(), n);
      const auto slash = path.find_last_of("\\/");
      return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    // Ends the doubling: at 33280 characters the loop gives up with empty text instead of growing
    // further.
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace

std::optional<std::string> ReadEnvironment(const char* name) {
  // The size first, then the value: the variable may be longer than any
  // fixed buffer.
  const DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // `size` counts the terminating NUL while the second call's result does not: for the value "abc"
  // they are 4 and 3, hence the resize below.
  std::string value(size, '\0');
  const DWORD n = ::GetEnvironmentVariableA(name, value.data(), size);
  if (n >= size) return std::nullopt;  // changed between the two calls
  value.resize(n);
  return value;
}

bool RegularFileExists(const std::string& path) {
  // A failed query, as for a missing file, counts as no file.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  // An empty directory gives "\name", a file in the root of the current drive, in line with
  // kEmptyPathElementIsCurrentDirectory being false here.
  if (!directory.empty() && directory.back() == kPathDelimiter) return directory + name;
  return directory + kPathDelimiter + name;
}

std::vector<std::string> StandardLibraryDirectories() {
  return {};
}

std::string LibraryDirectory() {
  HMODULE self = nullptr;
  // The address of a static lies inside the module holding this code, so the lookup finds that
  // module whatever its file is called. The unchanged reference count means there is nothing to
  // free afterwards.
  static const int anchor = 0;
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&anchor), &self)) {
    return {};
  }
  return ModuleDirectory(self);
}

std::string ProgramDirectory() {
  // A null module stands for the running program's own file.
  return ModuleDirectory(nullptr);
}

std::optional<std::map<std::string, std::string>> ReadVersionStrings(
    const std::string& path, const std::vector<std::string>& names) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const auto& name : names) {
    const std::string key = "\\StringFileInfo\\040904B0\\" + name;
    void* value = nullptr;
    UINT length = 0;
    // A string the resource lacks is skipped, so the caller gets the others and sees the gap as a
    // missing key.
    if (!::VerQueryValueA(data.data(), key.c_str(), &value, &length) || !value) continue;
    // The length counts characters and may include the terminating NUL.
    const char* text = static_cast<const char*>(value);
    std::string s(text, length);
    if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    values.emplace(name, std::move(s));
  }
  return values;
}

std::optional<unsigned> AnsiCodePage() {
  return ::GetACP();
}

// The altered search order is defined only for an absolute `path`.
LibraryHandle OpenLibrary(const std::string& path) {
  // With the altered search path the library's own dependencies (OpenSSL's
  // DLLs beside a libpq.dll) are found in its directory.
  return ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string LibraryErrorText() {
  return LastLibraryError().text;
}

LibraryError LastLibraryError() {
  // The code is the thread's latest, so this must run directly after the failed call, before
  // another system call replaces it.
  const DWORD code = ::GetLastError();
  if (code == 0) return {};
  char text[512] = {};
  const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
  std::string reason(text, n);
  // System messages end with a line break, which would split a text that quotes the reason.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  // A code without a message text still gives a reason, such as "system error 126".
  if (reason.empty()) reason = "system error " + std::to_string(code);
  return {std::move(reason), code == ERROR_MOD_NOT_FOUND};
}

std::vector<std::string> ImportSearchDirectories(const std::string& libraryPath) {
  // The order of LOAD_WITH_ALTERED_SEARCH_PATH, which OpenLibrary uses.
  std::vector<std::string> directories;
  const auto slash = libraryPath.find_last_of("\\/");
  if (slash != std::string::npos) directories.push_back(libraryPath.substr(0, slash));
  char path[MAX_PATH] = {};
  UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
  // A result of MAX_PATH or more means that the buffer was too small and holds no usable path, so
  // the directory is left out.
  if (n > 0 && n < MAX_PATH) {
    std::string system(path, n);
    directories.push_back(system);
    // The 16-bit system directory, beside it.
    const auto cut = system.find_last_of("\\/");
    // For "C:\Windows\System32" this adds "C:\Windows\System".
    if (cut != std::string::npos) directories.push_back(system.substr(0, cut) + "\\System");
  }
  n = ::GetWindowsDirectoryA(path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) directories.emplace_back(path, n);
  const DWORD m = ::GetCurrentDirectoryA(MAX_PATH, path);
  if (m > 0 && m < MAX_PATH) directories.emplace_back(path, m);
  if (const auto list = ReadEnvironment("PATH")) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = list->find(kPathListSeparator, from);
      // For the last element `end` is npos and substr stops at the end of the list. Empty elements
      // are dropped: "a;;b" adds "a" and "b".
      std::string element = list->substr(from, end - from);
      if (!element.empty()) directories.push_back(std::move(element));
      if (end == std::string::npos) break;
      from = end + 1;
    }
  }
  return directories;
}

bool ModuleLoaded(const std::string& name) {
  return ::GetModuleHandleA(name.c_str()) != nullptr;
}

bool CloseLibrary(LibraryHandle library) {
  return ::FreeLibrary(static_cast<HMODULE>(library)) != 0;
}

LibraryHandle HoldThisLibrary() {
  HMODULE self = nullptr;
  static const int anchor = 0;
  // Without the flag that LibraryDirectory passes, this call adds a reference, which
  // ReleaseThisLibrary must give back with FreeLibrary.
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&anchor), &self)) {
    return nullptr;
  }
  return self;
}

void ReleaseThisLibrary(LibraryHandle held) {
  // Null is accepted, so the result of a failed HoldThisLibrary can be passed on as it is.
  if (held) ::FreeLibrary(static_cast<HMODULE>(held));
}

bool ShutdownSocket(int socket) {
  // The client library hands out its SOCKET cast to int.
  return ::shutdown(static_cast<SOCKET>(socket), SD_BOTH) == 0;
}

}  // namespace bwk::platform
