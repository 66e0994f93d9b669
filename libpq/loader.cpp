#include "libpq/loader.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/messages.h"
#include "libpq/loader_internal.h"
#include "port/platform.h"

namespace bwk {

std::string LibpqFileName = kLibpqFileName;
std::string LibpqLastError;
LibpqEntries Libpq;

namespace {

// Guards the handle, the table and the last-error text, so that several
// connections opened at once load the library exactly once.
std::mutex loaderMutex;
// Not null exactly while the library is loaded and every called entry point
// of `Libpq` is filled.
platform::LibraryHandle libraryHandle = nullptr;

// The pieces of `text` between separators, in order: one more piece than
// there are separators, empty pieces included.
std::vector<std::string> SplitElements(std::string_view text, char separator) {
  std::vector<std::string> elements(1);
  for (char c : text) {
    if (c == separator) {
      elements.emplace_back();
    } else {
      elements.back() += c;
    }
  }
  return elements;
}

// The first places, then the elements of PATH. An unset or empty PATH gives
// no directory at all, as the current directory was never searched without
// one.
std::vector<std::string> PathDirectories(const std::vector<std::string>& firstDirectories) {
  const auto path = platform::ReadEnvironment("PATH");
  if (!path || path->empty()) return {};
  std::vector<std::string> directories = firstDirectories;
  for (auto& element : SplitElements(*path, platform::kPathListSeparator)) {
    directories.push_back(std::move(element));
  }
  return directories;
}

// The first directory that holds a file called `name` decides the search:
// `path` and LibpqLastError receive its verdict and the result is true.
// False when no directory holds such a file.
bool SearchDirectories(const std::vector<std::string>& directories, const std::string& name,
                       std::string& path) {
  for (const auto& directory : directories) {
    // Where an empty element names the current directory it is passed over,
    // for the reason the current directory is not searched at all.
    if (directory.empty() && platform::kEmptyPathElementIsCurrentDirectory) continue;
    // A candidate always holds a delimiter, so loading it never starts the
    // system's own library search.
    const std::string candidate = platform::JoinPath(directory, name);
    if (!platform::RegularFileExists(candidate)) continue;
    if (CheckLibpqVersion(candidate)) {
      path = candidate;
      LibpqLastError.clear();
    } else {
      path.clear();
      LibpqLastError = FormatMessage(kMsgLibpqWrongVersion, candidate);
    }
    return true;
  }
  return false;
}

template <class Slot>
void Resolve(platform::LibraryHandle library, const char* name, Slot& slot) {
  slot = reinterpret_cast<Slot>(platform::LibrarySymbol(library, name));
}

// Every entry point in table order; a name the library lacks stays null.
LibpqEntries ResolveEntries(platform::LibraryHandle library) {
  LibpqEntries entries;
#define BWK_RESOLVE(name) Resolve(library, #name, entries.name);
  BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(BWK_RESOLVE)
  // Current libraries export PQfreemem instead; the slot then stays null.
  Resolve(library, "PQnotifyFree", entries.PQnotifyFree);
  BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(BWK_RESOLVE)
  BWK_LIBPQ_MODERN(BWK_RESOLVE)
#define BWK_RESOLVE_TYPED(name, type) Resolve(library, #name, entries.name);
  BWK_LIBPQ_OPTIONAL(BWK_RESOLVE_TYPED)
#undef BWK_RESOLVE_TYPED
#undef BWK_RESOLVE
  return entries;
}

bool HasCalledEntries(const LibpqEntries& entries) {
#define BWK_PRESENT(name) &&entries.name != nullptr
  return true BWK_LIBPQ_CALLED(BWK_PRESENT);
#undef BWK_PRESENT
}

// Opens the file and fills the table. On failure nothing stays loaded and
// LibpqLastError says why.
bool LoadFile(const std::string& path) {
  const platform::LibraryHandle library = platform::OpenLibrary(path);
  if (!library) {
    LibpqLastError = MessageText(kMsgLibpqNotLoadable);
    return false;
  }
  const LibpqEntries entries = ResolveEntries(library);
  if (!HasCalledEntries(entries)) {
    platform::CloseLibrary(library);
    LibpqLastError = FormatMessage(kMsgLibpqInternal, path);
    return false;
  }
  Libpq = entries;
  libraryHandle = library;
  LibpqLastError.clear();
  return true;
}

}  // namespace

std::vector<std::string> LibpqFirstDirectories() {
  std::vector<std::string> directories;
  for (auto directory : {platform::LibraryDirectory(), platform::ProgramDirectory()}) {
    if (!directory.empty()) directories.push_back(std::move(directory));
  }
  return directories;
}

#ifdef _WIN32
std::vector<std::string> LibpqFallbackDirectories() {
  return {};
}
#else
std::vector<std::string> LibpqFallbackDirectories() {
  std::vector<std::string> directories;
  const auto libraryPath = platform::ReadEnvironment(platform::kLibraryPathVariable);
  if (libraryPath && !libraryPath->empty()) {
    directories = SplitElements(*libraryPath, platform::kPathListSeparator);
  }
  directories.push_back(BWK_LIBPQ_BUILD_DIR);
  for (auto& directory : platform::StandardLibraryDirectories()) {
    directories.push_back(std::move(directory));
  }
  return directories;
}
#endif

void FindLibpqIn(const std::string& name, const std::vector<std::string>& firstDirectories,
                 const std::vector<std::string>& fallbackDirectories, std::string& path) {
  const std::string fileName = name.empty() ? kLibpqFileName : name;
  path.clear();
  if (SearchDirectories(PathDirectories(firstDirectories), fileName, path)) return;
  if (SearchDirectories(fallbackDirectories, fileName, path)) return;
  LibpqLastError = FormatMessage(kMsgLibpqNotFound, fileName);
}

void FindLibpq(const std::string& name, std::string& path) {
  FindLibpqIn(name, LibpqFirstDirectories(), LibpqFallbackDirectories(), path);
}

namespace {

// LoadLibpq with the loader's lock held.
bool LoadLocked(const std::string& path) {
  if (libraryHandle) return true;
  std::string file = path;
  if (file.empty()) {
    FindLibpq(LibpqFileName, file);
    if (file.empty()) return false;
  }
  return LoadFile(file);
}

}  // namespace

bool LoadLibpq(const std::string& path) {
  std::lock_guard lock(loaderMutex);
  return LoadLocked(path);
}

bool LoadLibpqExplained(std::string& reason) {
  std::lock_guard lock(loaderMutex);
  try {
    if (LoadLocked({})) return true;
    reason = LibpqLastError;
  } catch (const BWKException& e) {
    reason = e.what();
  }
  return false;
}

void UnloadLibpq() {
  std::lock_guard lock(loaderMutex);
  if (!libraryHandle) {
    LibpqLastError.clear();
    return;
  }
  if (!platform::CloseLibrary(libraryHandle)) {
    LibpqLastError = MessageText(kMsgLibpqNotUnloaded);
    return;
  }
  libraryHandle = nullptr;
  Libpq = LibpqEntries{};
  LibpqLastError.clear();
}

namespace {

// Library stop. Defined after the texts and the mutex, so it is destroyed
// before them.
struct LibraryStop {
  ~LibraryStop() {
#ifndef _WIN32
    UnloadLibpq();
#endif
    // On Windows this runs while the system's loader lock is held (process
    // detach), where freeing another library is unsafe: at process exit
    // libpq may already have been detached, and a host's FreeLibrary of the
    // driver would have it tear down libpq's sockets under the lock. The
    // client library stays loaded until the process ends; the system
    // releases it then.
    LibpqLastError.clear();
    LibpqFileName.clear();
  }
} libraryStop;

}  // namespace

}  // namespace bwk
