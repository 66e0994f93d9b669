// Reads the identity of a shared library from its file without loading it:
// whether it is an ELF shared object, whether it was built for the machine
// the driver runs on, and its DT_SONAME. The file comes from outside, so
// every offset and size in it is checked before use.
#ifndef BWK_LIBPQ_ELF_SONAME_H
#define BWK_LIBPQ_ELF_SONAME_H

#include <cstdint>
#include <span>
#include <string>

namespace bwk {

// The ELF class and machine a file must have to be loadable here. The byte
// order is always this build's own.
struct ElfTarget {
  unsigned char elf_class;  // ELFCLASS32 or ELFCLASS64
  std::uint16_t machine;    // EM_X86_64, EM_386, ...
};

// The target of this build.
ElfTarget HostElfTarget();

enum class ElfKind {
  kUnreadable,           // not an ELF shared object, or malformed
  kForeignArchitecture,  // an ELF file for another class, byte order or machine
  kSharedObject,         // a well-formed shared object for the target
};

struct ElfIdentity {
  ElfKind kind = ElfKind::kUnreadable;
  std::string soname;  // empty unless kind is kSharedObject and it has one
};

// Inspects a file image held in memory.
ElfIdentity ReadElfIdentity(std::span<const unsigned char> image,
                            ElfTarget target = HostElfTarget());

// Files larger than this are not read; no real client library comes near it.
inline constexpr std::size_t kMaxElfFileSize = 64u << 20;

// Reads the file at `path` and inspects it. A file that cannot be read, or is
// larger than kMaxElfFileSize, is kUnreadable.
ElfIdentity ReadElfFileIdentity(const std::string& path, ElfTarget target = HostElfTarget());

}  // namespace bwk

#endif  // BWK_LIBPQ_ELF_SONAME_H
