#include <dlfcn.h>
#include <limits.h>
#include <sys/auxv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "port/platform.h"

namespace bwk::platform {
namespace {

// Debian's multiarch directory of this build's architecture.
constexpr const char* kMultiarchLibraryDirectory =
#if defined(__x86_64__) && defined(__ILP32__)
    "/usr/lib/x86_64-linux-gnux32";
#elif defined(__x86_64__)
    "/usr/lib/x86_64-linux-gnu";
#elif defined(__i386__)
    "/usr/lib/i386-linux-gnu";
#elif defined(__aarch64__)
    "/usr/lib/aarch64-linux-gnu";
#elif defined(__arm__)
    "/usr/lib/arm-linux-gnueabihf";
#else
    "/usr/lib64";
#endif

// The directory part of a path: everything before its last delimiter.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool RegularFileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == kPathDelimiter) return directory + name;
  return directory + kPathDelimiter + name;
}

std::vector<std::string> StandardLibraryDirectories() {
  return {"/usr/local/lib", kMultiarchLibraryDirectory, "/usr/lib"};
}

std::string LibraryDirectory() {
  Dl_info info{};
  static const int anchor = 0;
  if (::dladdr(&anchor, &info) == 0 || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (!::realpath(info.dli_fname, resolved)) return {};
  return DirectoryOf(resolved);
}

std::string ProgramDirectory() {
  // A program started through the dynamic loader by hand ("ld.so PROGRAM")
  // has the loader as its file, in the system's library directory, and no
  // interpreter of its own (AT_BASE 0): its own file is unknown, and the
  // loader's directory is no place of the program's.
  if (::getauxval(AT_BASE) == 0) return {};
  char resolved[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (n <= 0) return {};
  resolved[n] = '\0';
  return DirectoryOf(resolved);
}

std::optional<std::map<std::string, std::string>> ReadVersionStrings(
    const std::string&, const std::vector<std::string>&) {
  return std::nullopt;
}

std::optional<unsigned> AnsiCodePage() {
  return std::nullopt;
}

LibraryHandle OpenLibrary(const std::string& path) {
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  return ::dlsym(library, name);
}

std::string LibraryErrorText() {
  return LastLibraryError().text;
}

LibraryError LastLibraryError() {
  const char* reason = ::dlerror();
  return {reason ? reason : "", false};
}

std::vector<std::string> ImportSearchDirectories(const std::string&) {
  return {};
}

bool ModuleLoaded(const std::string&) {
  return false;
}

bool CloseLibrary(LibraryHandle library) {
  return ::dlclose(library) == 0;
}

LibraryHandle HoldThisLibrary() {
  Dl_info info{};
  static const int anchor = 0;
  if (::dladdr(&anchor, &info) == 0 || !info.dli_fname) return nullptr;
  // Opening what is loaded already only counts one more reference.
  return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

void ReleaseThisLibrary(LibraryHandle held) {
  if (held) ::dlclose(held);
}

bool ShutdownSocket(int socket) {
  return ::shutdown(socket, SHUT_RDWR) == 0;
}

}  // namespace bwk::platform
