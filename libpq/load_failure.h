// Why a client library file that exists would not load, told so that a
// user can act: the file is there, and what is missing is most often a
// library it needs (libpq.dll without the OpenSSL DLLs it was built with,
// libpq.so.5 without a libssl of its release). The system's reason is
// kept; the missing library is named where it can be learned: dlerror names
// it, and on Windows the library's import table is read and each import
// looked for where the system looks.
#ifndef BWK_LIBPQ_LOAD_FAILURE_H
#define BWK_LIBPQ_LOAD_FAILURE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/platform.h"

namespace bwk {

// The text for the library at `path`, which exists, after OpenLibrary
// failed with `error`: kMsgLibpqNeedsMissingLibrary when the missing library
// is known, kMsgLibpqNeedsSomeMissingLibrary when the system reported a
// missing module without a name that could be learned, else
// kMsgLibpqFoundNotLoadable.
std::string LoadFailureText(const std::string& path, const platform::LibraryError& error);

// Whether `text` is one of those texts.
bool IsLoadFailureText(std::string_view text);

// The library a dlerror text says cannot be opened, when it is not `path`
// itself ("libssl.so.3: cannot open shared object file: No such file or
// directory").
std::optional<std::string> MissingLibraryInReason(const std::string& path, std::string_view reason);

// The names of the DLLs a PE image imports (its import directory), in
// order. Empty for an image that is no PE file or imports nothing.
std::vector<std::string> PeImportNames(std::string_view image);

// The first DLL imported by the library at `path`, or by a DLL of its own
// directory that it imports, that is neither loaded nor found in the
// system's search (platform::ImportSearchDirectories).
std::optional<std::string> MissingImport(const std::string& path);

}  // namespace bwk

#endif  // BWK_LIBPQ_LOAD_FAILURE_H
