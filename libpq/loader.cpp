#include "libpq/loader.h"

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "libpq/load_failure.h"
#include "libpq/loader_internal.h"
#include "port/platform.h"

namespace bwk {

std::string LibpqFileName = kLibpqFileName;
LibpqEntries Libpq;

namespace {

// Guards the handle and the table, so that several connections opened at
// once load the library exactly once.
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
// the verdict on that file, the path of an accepted one or why it was
// refused. Nothing when no directory holds such a file.
std::optional<Result<std::string>> SearchDirectories(const std::vector<std::string>& directories,
                                                     const std::string& name) {
  for (const auto& directory : directories) {
    // Where an empty element names the current directory it is passed over,
    // for the reason the current directory is not searched at all.
    if (directory.empty() && platform::kEmptyPathElementIsCurrentDirectory) continue;
    // A candidate always holds a delimiter, so loading it never starts the
    // system's own library search.
    const std::string candidate = platform::JoinPath(directory, name);
    if (!platform::RegularFileExists(candidate)) continue;
    Result<bool> accepted = CheckLibpqVersion(candidate);
    if (!accepted.Ok()) return Result<std::string>(std::move(accepted).Failure());
    if (!*accepted) {
      return Result<std::string>(Status::Error(FormatMessage(kMsgLibpqWrongVersion, candidate)));
    }
    return Result<std::string>(candidate);
  }
  return std::nullopt;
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

// Opens the file and fills the table. On failure nothing stays loaded.
Status LoadFile(const std::string& path) {
  const platform::LibraryHandle library = platform::OpenLibrary(path);
  if (!library) {
    const platform::LibraryError error = platform::LastLibraryError();
    if (!platform::RegularFileExists(path)) {
      return Status::Error(std::string(MessageText(kMsgLibpqNotLoadable)));
    }
    return Status::Error(LoadFailureText(path, error));
  }
  const LibpqEntries entries = ResolveEntries(library);
  if (!HasCalledEntries(entries)) {
    platform::CloseLibrary(library);
    return Status::Error(FormatMessage(kMsgLibpqInternal, path));
  }
  Libpq = entries;
  libraryHandle = library;
  return {};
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

Result<std::string> FindLibpqIn(const std::string& name,
                                const std::vector<std::string>& firstDirectories,
                                const std::vector<std::string>& fallbackDirectories) {
  const std::string fileName = name.empty() ? kLibpqFileName : name;
  if (auto found = SearchDirectories(PathDirectories(firstDirectories), fileName)) {
    return std::move(*found);
  }
  if (auto found = SearchDirectories(fallbackDirectories, fileName)) return std::move(*found);
  return Status::Error(FormatMessage(kMsgLibpqNotFound, fileName));
}

Result<std::string> FindLibpq(const std::string& name) {
  return FindLibpqIn(name, LibpqFirstDirectories(), LibpqFallbackDirectories());
}

namespace {

// LoadLibpq with the loader's lock held.
Status LoadLocked(const std::string& path) {
  if (libraryHandle) return {};
  if (!path.empty()) return LoadFile(path);
  Result<std::string> found = FindLibpq(LibpqFileName);
  if (!found.Ok()) return std::move(found).Failure();
  return LoadFile(*found);
}

}  // namespace

Status LoadLibpq(const std::string& path) {
  std::lock_guard lock(loaderMutex);
  return LoadLocked(path);
}

Status UnloadLibpq() {
  std::lock_guard lock(loaderMutex);
  if (!libraryHandle) return {};
  if (!platform::CloseLibrary(libraryHandle)) {
    return Status::Error(std::string(MessageText(kMsgLibpqNotUnloaded)));
  }
  libraryHandle = nullptr;
  Libpq = LibpqEntries{};
  return {};
}

namespace {

// Library stop. Defined after the file name and the mutex, so it is
// destroyed before them.
struct LibraryStop {
  ~LibraryStop() {
#ifndef _WIN32
    // At exit nobody is left to be told that the system kept the library.
    UnloadLibpq().IgnoreError();
#endif
    // On Windows this runs while the system's loader lock is held (process
    // detach), where freeing another library is unsafe: at process exit
    // libpq may already have been detached, and a host's FreeLibrary of the
    // driver would have it tear down libpq's sockets under the lock. The
    // client library stays loaded until the process ends; the system
    // releases it then.
    LibpqFileName.clear();
  }
} libraryStop;

}  // namespace

}  // namespace bwk
