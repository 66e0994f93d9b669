// Under Wine, CreateProcess starts a Linux program (an ELF file) named on the
// command line as a native process of the machine, but hands back no handle
// to wait on or to read an exit code from. So each command runs through a
// small script that leaves the command's exit status in a file when it ends,
// and this side polls for that file. The script runs the command under
// coreutils' timeout, so it always ends, and the poll gives up a little
// after that.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/linux_shell.h"

namespace bwk::test {
namespace {

// Wine's kernel32 names a Windows path's file on the Linux side; a Windows
// of its own has no such entry point. The name comes from the process heap.
using UnixFileNameFunction = char*(CDECL*)(const WCHAR*);

UnixFileNameFunction UnixFileName() {
  static const auto function = reinterpret_cast<UnixFileNameFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  return function;
}

std::string UnixPath(const std::string& local) {
  const UnixFileNameFunction function = UnixFileName();
  if (!function) throw std::runtime_error("not running under Wine: no Linux side to reach");
  const int size = ::MultiByteToWideChar(CP_ACP, 0, local.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, local.c_str(), -1, wide.data(), size);
  char* name = function(wide.c_str());
  if (!name) throw std::runtime_error("no Linux name for " + local);
  std::string path = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts /bin/sh on SCRIPT (a Linux path) without waiting for it.
bool StartShell(const std::string& script) {
  std::string line = "/bin/sh \"" + script + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  if (process.hThread) ::CloseHandle(process.hThread);
  if (process.hProcess) ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool LinuxShellAvailable() {
  return UnixFileName() != nullptr;
}

int RunLinuxShell(const std::string& command, std::chrono::seconds timeout) {
  ScratchDirectory work("bwkshell");
  const std::filesystem::path local = work.LocalPath();
  const std::string shell = work.ShellPath();
  WriteFile(local / "command.sh", command + "\n");
  WriteFile(local / "run.sh",
            "exec </dev/null >/dev/null 2>&1\n"
            // The environment is the Windows program's; its LC_ALL picks
            // Wine's code page and names a locale Linux need not have.
            "export LC_ALL=C\n"
            "timeout -k 5 " +
                std::to_string(timeout.count()) + " /bin/sh " + ShellQuoted(shell + "/command.sh") +
                " >" + ShellQuoted(shell + "/output") +
                " 2>&1\n"
                "echo $? >" +
                ShellQuoted(shell + "/status.tmp") + " && mv " +
                ShellQuoted(shell + "/status.tmp") + " " + ShellQuoted(shell + "/status") + "\n");
  if (!StartShell(shell + "/run.sh")) return -1;

  const auto deadline = std::chrono::steady_clock::now() + timeout + std::chrono::seconds(15);
  int status = 124;
  for (;;) {
    if (std::ifstream in(local / "status"); in && in >> status) break;
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fputs(ReadFile(local / "output").c_str(), stderr);
  return status;
}

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
  char temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof temp, temp);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%08lx%04x", prefix.c_str(),
                  static_cast<unsigned long>(::GetCurrentProcessId()),
                  (static_cast<unsigned>(::GetTickCount()) + ++counter) & 0xffffu);
    const std::string candidate = std::string(temp) + name;
    if (::CreateDirectoryA(candidate.c_str(), nullptr)) {
      local_ = candidate;
      break;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (local_.empty()) throw std::runtime_error("cannot make a directory in " + std::string(temp));
  try {
    shell_ = UnixPath(local_);
  } catch (...) {
    ::RemoveDirectoryA(local_.c_str());
    throw;
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(local_, ignored);
}

}  // namespace bwk::test
