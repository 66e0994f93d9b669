// The thin layer between the driver and the operating system: environment
// variables, file tests, path texts, module locations, version resources,
// dynamic libraries and sockets. Only this header and its two halves (platform_posix.cpp,
// platform_windows.cpp) know the platform.
#ifndef BWK_PORT_PLATFORM_H
#define BWK_PORT_PLATFORM_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bwk::platform {

#ifdef _WIN32
// Separates the directories of a search list such as PATH.
inline constexpr char kPathListSeparator = ';';
// Separates a directory from the name of a file in it.
inline constexpr char kPathDelimiter = '\\';
// An empty element of PATH names the root of the current drive.
inline constexpr bool kEmptyPathElementIsCurrentDirectory = false;
#else
inline constexpr char kPathListSeparator = ':';
inline constexpr char kPathDelimiter = '/';
// The environment variable that lists extra directories of shared libraries.
inline constexpr const char* kLibraryPathVariable = "LD_LIBRARY_PATH";
// An empty element of PATH or LD_LIBRARY_PATH names the current directory.
inline constexpr bool kEmptyPathElementIsCurrentDirectory = true;
#endif

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> ReadEnvironment(const char* name);

// True when `path` names an existing regular file (a symbolic link counts by
// what it points to). A directory does not count.
bool RegularFileExists(const std::string& path);

// `directory` followed by `name`, with one delimiter between them unless the
// directory already ends with one.
std::string JoinPath(const std::string& directory, const std::string& name);

// The directories where the system keeps its shared libraries, most specific
// first. None on Windows, whose loader has no such places of its own.
std::vector<std::string> StandardLibraryDirectories();

// The directory of the file holding this code (the driver's shared library,
// or a test program linking the driver's layers), or empty text when the
// system cannot tell.
std::string LibraryDirectory();

// The directory of the running program's file, or empty text when the system
// cannot tell (on Linux also for a program the dynamic loader was asked to
// run by hand, whose own file the system does not record).
std::string ProgramDirectory();

// The string values `names` of a file's version resource, under the
// translation "040904B0" (United States English, Unicode). Nothing when the
// file has no readable version information; a name the resource lacks is
// missing from the map. Always nothing where files carry no such resource.
std::optional<std::map<std::string, std::string>> ReadVersionStrings(
    const std::string& path, const std::vector<std::string>& names);

// The ANSI code page a Windows program's 8-bit texts are in (GetACP);
// nothing elsewhere.
std::optional<unsigned> AnsiCodePage();

using LibraryHandle = void*;

// Loads the dynamic library at `path`, resolving all its symbols now and
// keeping them out of the global namespace. Null on failure.
LibraryHandle OpenLibrary(const std::string& path);

// The address of the library's entry point `name`, or null.
void* LibrarySymbol(LibraryHandle library, const char* name);

// Why the last OpenLibrary of this thread failed.
struct LibraryError {
  // The system's reason (dlerror, or FormatMessage's text of the error).
  std::string text;
  // The system could not find a module: on Windows ERROR_MOD_NOT_FOUND,
  // which for a file that exists means a DLL it imports. Never set where
  // the reason's text names the missing file itself (dlerror).
  bool moduleNotFound = false;
};
LibraryError LastLibraryError();

// Where the system looks for a DLL that the library at `libraryPath`
// imports when OpenLibrary loads it: the library's own directory, the
// system directories, the current directory, then PATH. Empty where the
// reason of a failed load names the missing file (dlerror).
std::vector<std::string> ImportSearchDirectories(const std::string& libraryPath);

// Whether a module called `name` is loaded in the process already (an
// import of that name is then resolved to it without a search).
bool ModuleLoaded(const std::string& name);

// Why the calling thread's last OpenLibrary or LibrarySymbol failed, as the
// system words it (dlerror, or GetLastError's message); empty when the
// system gives no reason.
std::string LibraryErrorText();

// Releases a library that OpenLibrary loaded. False when the system refuses.
bool CloseLibrary(LibraryHandle library);

// Adds a reference to the module holding this code (the driver's shared
// library), so that a host's unloading it does not take the code from under
// a thread of the driver's that still runs; null when the system cannot
// (then nothing was added). ReleaseThisLibrary gives the reference back,
// and must be called from code of a thread the module does not wait for.
LibraryHandle HoldThisLibrary();
void ReleaseThisLibrary(LibraryHandle held);

// Shuts both directions of a connected socket (as the client library's
// PQsocket gives it) without closing it: a thread blocked reading or waiting
// on it wakes at once and finds the connection ended, while the socket stays
// the owner's to close. Safe to call from another thread than the one using
// the socket. False when the system refuses (the socket is not connected).
bool ShutdownSocket(int socket);

}  // namespace bwk::platform

#endif  // BWK_PORT_PLATFORM_H
