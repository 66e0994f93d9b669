#include "libpq/elf_soname.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace bwk {
namespace {

using Image = std::span<const unsigned char>;

struct Elf64Layout {
  using Ehdr = Elf64_Ehdr;
  using Phdr = Elf64_Phdr;
  using Dyn = Elf64_Dyn;
};

struct Elf32Layout {
  using Ehdr = Elf32_Ehdr;
  using Phdr = Elf32_Phdr;
  using Dyn = Elf32_Dyn;
};

constexpr unsigned char kHostByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// True when the `length` bytes at `offset` lie inside the image.
bool Fits(Image image, std::uint64_t offset, std::uint64_t length) {
  return offset <= image.size() && length <= image.size() - offset;
}

// A copy of the record at `offset`; copying avoids unaligned access.
template <class T>
std::optional<T> ReadAt(Image image, std::uint64_t offset) {
  if (!Fits(image, offset, sizeof(T))) return std::nullopt;
  T value;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

// A 16-bit header field in the file's own byte order. The caller has checked
// that the two bytes exist.
std::uint16_t ReadHalf(Image image, std::size_t offset, unsigned char byteOrder) {
  unsigned first = image[offset], second = image[offset + 1];
  return static_cast<std::uint16_t>(byteOrder == ELFDATA2LSB ? first | second << 8
                                                             : first << 8 | second);
}

template <class L>
std::optional<std::vector<typename L::Phdr>> ReadProgramHeaders(Image image,
                                                                const typename L::Ehdr& header) {
  using Phdr = typename L::Phdr;
  if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
    return std::nullopt;
  }
  const std::uint64_t size = std::uint64_t{header.e_phnum} * sizeof(Phdr);
  if (!Fits(image, header.e_phoff, size)) return std::nullopt;
  std::vector<Phdr> programs(header.e_phnum);
  std::memcpy(programs.data(), image.data() + header.e_phoff, size);
  return programs;
}

// What the dynamic section says about the soname.
struct SonameEntries {
  std::optional<std::uint64_t> soname_index;  // DT_SONAME: offset in the string table
  std::optional<std::uint64_t> strtab;        // DT_STRTAB: address of the string table
  std::optional<std::uint64_t> strsz;         // DT_STRSZ: its size
};

// Nothing when the file has no dynamic section or it lies outside the file.
template <class L>
std::optional<SonameEntries> ReadSonameEntries(Image image,
                                               const std::vector<typename L::Phdr>& programs) {
  using Dyn = typename L::Dyn;
  for (const auto& program : programs) {
    if (program.p_type != PT_DYNAMIC) continue;
    if (!Fits(image, program.p_offset, program.p_filesz)) return std::nullopt;
    SonameEntries entries;
    for (std::uint64_t i = 0; i < program.p_filesz / sizeof(Dyn); ++i) {
      const Dyn entry = *ReadAt<Dyn>(image, program.p_offset + i * sizeof(Dyn));
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_SONAME) entries.soname_index = entry.d_un.d_val;
      if (entry.d_tag == DT_STRTAB) entries.strtab = entry.d_un.d_ptr;
      if (entry.d_tag == DT_STRSZ) entries.strsz = entry.d_un.d_val;
    }
    return entries;
  }
  return std::nullopt;
}

// The bytes of the file from the one that a loadable segment places at
// `address` to the end of that segment's file contents (or of the file).
template <class L>
std::optional<Image> MapAddress(Image image, const std::vector<typename L::Phdr>& programs,
                                std::uint64_t address) {
  for (const auto& program : programs) {
    if (program.p_type != PT_LOAD || address < program.p_vaddr) continue;
    if (!Fits(image, program.p_offset, 0)) continue;
    const std::uint64_t inFile =
        std::min<std::uint64_t>(program.p_filesz, image.size() - program.p_offset);
    const std::uint64_t delta = address - program.p_vaddr;
    if (delta >= inFile) continue;
    return image.subspan(program.p_offset + delta, inFile - delta);
  }
  return std::nullopt;
}

template <class L>
std::optional<std::string> ReadSoname(Image image, const std::vector<typename L::Phdr>& programs,
                                      const SonameEntries& entries) {
  if (!entries.strtab) return std::nullopt;
  auto strings = MapAddress<L>(image, programs, *entries.strtab);
  if (!strings) return std::nullopt;
  if (entries.strsz && *entries.strsz < strings->size()) *strings = strings->first(*entries.strsz);
  if (*entries.soname_index >= strings->size()) return std::nullopt;
  const auto text = strings->subspan(*entries.soname_index);
  const auto* end = static_cast<const unsigned char*>(std::memchr(text.data(), 0, text.size()));
  if (!end) return std::nullopt;
  return std::string(text.data(), end);
}

// The file's class and byte order are the target's and its type is ET_DYN.
template <class L>
ElfIdentity InspectSharedObject(Image image) {
  const auto header = ReadAt<typename L::Ehdr>(image, 0);
  if (!header) return {};
  const auto programs = ReadProgramHeaders<L>(image, *header);
  if (!programs) return {};
  const auto entries = ReadSonameEntries<L>(image, *programs);
  if (!entries) return {};
  if (!entries->soname_index) return {ElfKind::kSharedObject, {}};
  auto soname = ReadSoname<L>(image, *programs, *entries);
  if (!soname) return {};
  return {ElfKind::kSharedObject, std::move(*soname)};
}

}  // namespace

ElfTarget HostElfTarget() {
#if defined(__x86_64__)
  constexpr std::uint16_t machine = EM_X86_64;
#elif defined(__i386__)
  constexpr std::uint16_t machine = EM_386;
#elif defined(__aarch64__)
  constexpr std::uint16_t machine = EM_AARCH64;
#elif defined(__arm__)
  constexpr std::uint16_t machine = EM_ARM;
#else
#error "Add this architecture's ELF machine number."
#endif
  return {sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32, machine};
}

ElfIdentity ReadElfIdentity(Image image, ElfTarget target) {
  // e_type and e_machine sit at the same offsets in both classes.
  constexpr std::size_t kTypeOffset = offsetof(Elf32_Ehdr, e_type);
  constexpr std::size_t kMachineOffset = offsetof(Elf32_Ehdr, e_machine);
  if (!Fits(image, 0, kMachineOffset + 2)) return {};
  if (std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return {};
  const unsigned char elfClass = image[EI_CLASS];
  const unsigned char byteOrder = image[EI_DATA];
  if (elfClass != ELFCLASS32 && elfClass != ELFCLASS64) return {};
  if (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB) return {};
  if (ReadHalf(image, kTypeOffset, byteOrder) != ET_DYN) return {};
  if (elfClass != target.elf_class || byteOrder != kHostByteOrder ||
      ReadHalf(image, kMachineOffset, byteOrder) != target.machine) {
    return {ElfKind::kForeignArchitecture, {}};
  }
  return elfClass == ELFCLASS64 ? InspectSharedObject<Elf64Layout>(image)
                                : InspectSharedObject<Elf32Layout>(image);
}

ElfIdentity ReadElfFileIdentity(const std::string& path, ElfTarget target) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::vector<unsigned char> image;
  std::vector<char> chunk(1 << 16);
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
    image.insert(image.end(), chunk.begin(), chunk.begin() + file.gcount());
    if (image.size() > kMaxElfFileSize) return {};
  }
  if (file.bad()) return {};
  return ReadElfIdentity(image, target);
}

}  // namespace bwk
