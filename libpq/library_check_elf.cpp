// The client library check on systems whose libraries are ELF files: the
// file's soname says which library and which major release it is.
#include "common/messages.h"
#include "libpq/elf_soname.h"
#include "libpq/loader.h"
#include "libpq/loader_internal.h"

namespace bwk {

Result<bool> CheckLibpqVersion(const std::string& path) {
  const ElfIdentity identity = ReadElfFileIdentity(path);
  if (identity.kind == ElfKind::kUnreadable) {
    return Status::Error(FormatMessage(kMsgLibpqInternal, LibpqFileName));
  }
  return identity.kind == ElfKind::kSharedObject && identity.soname == kLibpqSoname;
}

}  // namespace bwk
