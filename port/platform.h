// The thin layer between the driver and the operating system: environment
// variables, file tests, path texts and dynamic libraries. Only this file and
// its .cpp know the platform; a port replaces the pair.
#ifndef BWK_PORT_PLATFORM_H
#define BWK_PORT_PLATFORM_H

#include <optional>
#include <string>
#include <vector>

namespace bwk::platform {

// Separates the directories of a search list such as PATH.
inline constexpr char kPathListSeparator = ':';
// Separates a directory from the name of a file in it.
inline constexpr char kPathDelimiter = '/';
// The environment variable that lists extra directories of shared libraries.
inline constexpr const char* kLibraryPathVariable = "LD_LIBRARY_PATH";

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> ReadEnvironment(const char* name);

// True when `path` names an existing regular file (a symbolic link counts by
// what it points to). A directory does not count.
bool RegularFileExists(const std::string& path);

// `directory` followed by `name`, with one delimiter between them unless the
// directory already ends with one.
std::string JoinPath(const std::string& directory, const std::string& name);

// The directories where the system keeps its shared libraries, most specific
// first.
std::vector<std::string> StandardLibraryDirectories();

using LibraryHandle = void*;

// Loads the dynamic library at `path`, resolving all its symbols now and
// keeping them out of the global namespace. Null on failure.
LibraryHandle OpenLibrary(const std::string& path);

// The address of the library's entry point `name`, or null.
void* LibrarySymbol(LibraryHandle library, const char* name);

// Releases a library that OpenLibrary loaded. False when the system refuses.
bool CloseLibrary(LibraryHandle library);

}  // namespace bwk::platform

#endif  // BWK_PORT_PLATFORM_H
