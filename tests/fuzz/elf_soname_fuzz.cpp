// ELF files as the loader reads them from the library path: any bytes give an
// identity without reading outside the image, for this build's target and
// for a foreign one.
#include <elf.h>

#include "libpq/elf_soname.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const unsigned char> image(data, size);
  for (bwk::ElfTarget target : {bwk::HostElfTarget(), bwk::ElfTarget{ELFCLASS32, EM_386}}) {
    bwk::ElfIdentity identity = bwk::ReadElfIdentity(image, target);
    if (identity.kind != bwk::ElfKind::kSharedObject) {
      Require(identity.soname.empty(), "only a shared object has a name");
    }
    Require(identity.soname.size() < size || identity.soname.empty(), "the name is in the image");
  }
  return 0;
}
