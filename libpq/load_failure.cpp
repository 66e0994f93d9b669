/*
 * Turns a failed library load into a message that names the missing dependency where possible.
 * LoadFailureText first looks for a name in the system's own reason, and only when there is none
 * and the system reported a missing module does it walk the import tables of the files. That walk
 * starts in MissingImport, which recurses through MissingImportOf: PeImportNames lists the DLLs of
 * one image and Locate looks for each. The PE parsing works on raw bytes through Field and
 * FileOffset, which return nothing for a position outside the image or without file data.
 * IsLoadFailureText recognises the finished messages by their fixed wording.
 */
#include "libpq/load_failure.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "common/messages.h"
#include "common/placeholders.h"

namespace bwk {
namespace {

// The little-endian field of `bytes` at `at`, or nothing past the end.
std::optional<std::uint32_t> Field(std::string_view bytes, std::size_t at, std::size_t size) {
  // The position is tested first so that the subtraction cannot wrap around.
  if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint32_t value = 0;
  // Runs from the last byte to the first, so the bytes 34 12 give 0x12, then 0x1234. The result
  // holds 32 bits, so `size` may be at most 4.
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where a relative virtual address of the image lies in its file.
std::optional<std::size_t> FileOffset(std::string_view image, std::size_t sections, unsigned count,
                                      std::uint32_t rva) {
  for (unsigned i = 0; i < count; ++i) {
    // A section header takes 40 bytes; the four fields read below start at its byte 8.
    const std::size_t header = sections + i * 40;
    const auto virtualSize = Field(image, header + 8, 4);
    const auto address = Field(image, header + 12, 4);
    const auto rawSize = Field(image, header + 16, 4);
    const auto rawStart = Field(image, header + 20, 4);
    if (!virtualSize || !address || !rawSize || !rawStart) return std::nullopt;
    // Either size may be the larger one: file data is padded, while memory may extend past the
    // data in the file.
    const std::uint32_t span = std::max(*virtualSize, *rawSize);
    if (rva >= *address && rva - *address < span) {
      const std::uint32_t into = rva - *address;
      // This part of the section exists only in memory, so no file offset can stand for it.
      // Otherwise, with a section at 0x1000 whose data starts at 0x400, address 0x1010 gives
      // 0x410.
      if (into >= *rawSize) return std::nullopt;
      return std::size_t{*rawStart} + into;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Where the system would find the DLL `name`, or nothing. API set names
// (api-ms-..., ext-ms-...) are no files: the system resolves them itself.
std::optional<std::string> Locate(const std::string& name,
                                  const std::vector<std::string>& directories) {
  // An empty result means the name is satisfied without a file to inspect; nothing at all means it
  // is missing. The caller relies on that difference.
  const std::string lowered = Lowered(name);
  if (lowered.rfind("api-ms-", 0) == 0 || lowered.rfind("ext-ms-", 0) == 0) return std::string();
  if (platform::ModuleLoaded(name)) return std::string();
  for (const std::string& directory : directories) {
    std::string candidate = platform::JoinPath(directory, name);
    if (platform::RegularFileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> MissingImportOf(const std::string& path, const std::string& ownDirectory,
                                           std::set<std::string>& seen) {
  const auto image = ReadFile(path);
  if (!image) return std::nullopt;
  const std::vector<std::string> directories = platform::ImportSearchDirectories(path);
  for (const std::string& name : PeImportNames(*image)) {
    // The set is shared by the whole recursion and holds lowercased names, so DLLs that import
    // each other do not recurse forever.
    if (!seen.insert(Lowered(name)).second) continue;
    const auto found = Locate(name, directories);
    if (!found) return name;
    // A DLL shipped beside the library may itself lack one of its own
    // (libssl without libcrypto); the system's own DLLs are taken as whole.
    const auto slash = found->find_last_of("\\/");
    // `ownDirectory` is already lowercased. An empty `found` has no slash and is never descended
    // into.
    if (slash != std::string::npos && Lowered(found->substr(0, slash)) == ownDirectory) {
      if (auto deeper = MissingImportOf(*found, ownDirectory, seen)) return deeper;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> PeImportNames(std::string_view image) {
  std::vector<std::string> names;
  if (image.substr(0, 2) != "MZ") return names;
  const auto pe = Field(image, 0x3C, 4);
  // The bound comes before substr, which throws for a start past the end. The explicit length 4
  // keeps the two zero bytes in the comparison.
  if (!pe || *pe > image.size() || image.substr(*pe, 4) != std::string_view("PE\0\0", 4)) {
    return names;
  }
  const std::size_t coff = std::size_t{*pe} + 4;
  const auto sectionCount = Field(image, coff + 2, 2);
  const auto optionalSize = Field(image, coff + 16, 2);
  const std::size_t optional = coff + 20;
  const auto magic = Field(image, optional, 2);
  if (!sectionCount || !optionalSize || !magic) return names;
  // The data directories follow the fields of PE32 (0x10B) or PE32+ (0x20B).
  std::size_t directories = 0;
  if (*magic == 0x10B) {
    directories = optional + 96;
  } else if (*magic == 0x20B) {
    directories = optional + 112;
  } else {
    return names;
  }
  // The directory count is the field just before the directories. Each entry takes 8 bytes and
  // imports are the second, hence at least 2 entries and the offset 8 below.
  const auto directoryCount = Field(image, directories - 4, 4);
  if (!directoryCount || *directoryCount < 2) return names;
  const auto importRva = Field(image, directories + 8, 4);
  if (!importRva || *importRva == 0) return names;
  // The section table starts after the optional header, whose length the file itself states.
  const std::size_t sections = optional + *optionalSize;
  auto at = FileOffset(image, sections, *sectionCount, *importRva);
  // One descriptor of 20 bytes per DLL, up to one of zeros.
  for (int i = 0; at && i < 4096; ++i, *at += 20) {
    const auto nameRva = Field(image, *at + 12, 4);
    const auto thunks = Field(image, *at + 16, 4);
    if (!nameRva || !thunks || (*nameRva == 0 && *thunks == 0)) break;
    const auto name = FileOffset(image, sections, *sectionCount, *nameRva);
    if (!name) break;
    const std::size_t end = image.find('\0', *name);
    if (end == std::string_view::npos || end - *name > 255) break;
    names.emplace_back(image.substr(*name, end - *name));
  }
  return names;
}

std::optional<std::string> MissingImport(const std::string& path) {
  std::set<std::string> seen;
  const auto slash = path.find_last_of("\\/");
  const std::string ownDirectory = slash == std::string::npos ? "" : Lowered(path.substr(0, slash));
  return MissingImportOf(path, ownDirectory, seen);
}

std::optional<std::string> MissingLibraryInReason(const std::string& path,
                                                  std::string_view reason) {
  // For "libssl.so.3: cannot open shared object file", `cut` is 11 and the name is "libssl.so.3".
  const std::size_t cut = reason.find(": cannot open shared object file");
  if (cut == std::string_view::npos || cut == 0) return std::nullopt;
  std::string name(reason.substr(0, cut));
  // Comparing base names as well catches the library itself reported under a different directory.
  if (name == path || BaseName(name) == BaseName(path)) return std::nullopt;
  return name;
}

std::string LoadFailureText(const std::string& path, const platform::LibraryError& error) {
  std::optional<std::string> missing = MissingLibraryInReason(path, error.text);
  if (!missing && error.moduleNotFound) missing = MissingImport(path);
  if (missing)
    return FillPlaceholders(MessageText(kMsgLibpqNeedsMissingLibrary),
                            {path, *missing, error.text});
  if (error.moduleNotFound) {
    return FillPlaceholders(MessageText(kMsgLibpqNeedsSomeMissingLibrary), {path, error.text});
  }
  return FillPlaceholders(MessageText(kMsgLibpqFoundNotLoadable), {path, error.text});
}

bool IsLoadFailureText(std::string_view text) {
  // The three texts share what their format has before and after the path.
  const std::string_view format = MessageText(kMsgLibpqFoundNotLoadable);
  // With a format such as "A %s B: %s", `first` is 2 and `second` is 8, so `before` is "A " and
  // `after` is " B: ". The path's length is unknown, so `after` may stand anywhere in the text.
  const std::size_t first = format.find("%s");
  const std::size_t second = format.find("%s", first + 2);
  const std::string_view before = format.substr(0, first);
  const std::string_view after = format.substr(first + 2, second - first - 2);
  return text.substr(0, before.size()) == before && text.find(after) != std::string_view::npos;
}

}  // namespace bwk
