/*
 * Checks the reader of ELF identities, which reports a file's kind and its soname, against
 * hand-built images, damaged images and libraries of the running system. BuildImage lays out a
 * small shared object in memory; Patch and Changed then alter one record or byte of it to form
 * each table case. The offset constants tie those changes to the order in which BuildImage writes
 * its records, so the two must change together. Later tests truncate or overwrite images and ask
 * only that ExpectSane holds, while the last one reads through paths instead of buffers.
 */
#include "libpq/elf_soname.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "system_libraries.h"

namespace bwk {
namespace {

using Image = std::vector<unsigned char>;

// The records are copied into the image as the host lays them out, so the header must declare the
// host's byte order.
constexpr unsigned char kHostByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
// Not zero, so that addresses and file offsets differ: a reader that took the DT_STRTAB address
// for an offset would land far outside an image of a few hundred bytes.
constexpr std::uint64_t kBaseAddress = 0x10000;
constexpr const char* kSoname = "libexample.so.1";

// Gives a machine that differs from the host's whichever host runs the test: an AArch64 host gets
// x86-64, any other gets AArch64.
std::uint16_t ForeignMachine() {
  return HostElfTarget().machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
}

// There is no bounds check: the image must already hold offset + sizeof(T) bytes. Copying bytes
// also avoids any demand on the alignment of the offset.
template <class T>
void Put(Image& image, std::size_t offset, const T& value) {
  std::memcpy(image.data() + offset, &value, sizeof(T));
}

// Changes the record of type T at `offset` in place.
template <class T>
void Patch(Image& image, std::size_t offset, const std::function<void(T&)>& change) {
  T value;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  change(value);
  Put(image, offset, value);
}

// A minimal shared object: the ELF header, a PT_LOAD covering the whole file
// at kBaseAddress, a PT_DYNAMIC, the dynamic entries DT_STRTAB, DT_STRSZ,
// DT_SONAME (when `soname` is given) and DT_NULL, then the string table.
template <class Ehdr, class Phdr, class Dyn>
Image BuildImage(std::uint16_t machine, std::optional<std::string> soname) {
  // The table starts with a NUL, so offset 0 names the empty string and the soname begins at
  // offset 1. With kSoname it takes 1 + 15 + 1 = 17 bytes.
  std::string strings(1, '\0');
  if (soname) strings += *soname + '\0';
  std::vector<Dyn> dynamic;
  const auto add = [&dynamic](auto tag, std::uint64_t value) {
    Dyn entry{};
    entry.d_tag = tag;
    // The value field is 32 bits wide in Elf32_Dyn and 64 in Elf64_Dyn; the cast narrows to
    // whichever Dyn has.
    entry.d_un.d_val = static_cast<decltype(entry.d_un.d_val)>(value);
    dynamic.push_back(entry);
  };
  // The address is not known until the number of entries is, so 0 holds the place. This entry must
  // stay first, because dynamic[0] is filled in below.
  add(DT_STRTAB, 0);
  add(DT_STRSZ, strings.size());
  if (soname) add(DT_SONAME, 1);
  add(DT_NULL, 0);
  const std::size_t dynamicOffset = sizeof(Ehdr) + 2 * sizeof(Phdr);
  // For a Build64 image with a soname: 64 + 2 * 56 = 176 for the dynamic entries, then 4 * 16
  // bytes of them put the strings at 240, and the image ends at 257.
  const std::size_t stringsOffset = dynamicOffset + dynamic.size() * sizeof(Dyn);
  dynamic[0].d_un.d_ptr = kBaseAddress + stringsOffset;
  Image image(stringsOffset + strings.size());

  Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = sizeof(Ehdr) == sizeof(Elf64_Ehdr) ? ELFCLASS64 : ELFCLASS32;
  header.e_ident[EI_DATA] = kHostByteOrder;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = machine;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Ehdr);
  header.e_ehsize = sizeof(Ehdr);
  header.e_phentsize = sizeof(Phdr);
  header.e_phnum = 2;
  Put(image, 0, header);

  Phdr load{};
  load.p_type = PT_LOAD;
  load.p_vaddr = kBaseAddress;
  // p_offset stays 0 from the initialisation, so an address minus kBaseAddress is the file offset.
  load.p_filesz = load.p_memsz = image.size();
  Put(image, sizeof(Ehdr), load);
  Phdr dynamicSegment{};
  dynamicSegment.p_type = PT_DYNAMIC;
  dynamicSegment.p_offset = dynamicOffset;
  dynamicSegment.p_vaddr = kBaseAddress + dynamicOffset;
  dynamicSegment.p_filesz = dynamicSegment.p_memsz = dynamic.size() * sizeof(Dyn);
  Put(image, sizeof(Ehdr) + sizeof(Phdr), dynamicSegment);

  std::memcpy(image.data() + dynamicOffset, dynamic.data(), dynamic.size() * sizeof(Dyn));
  std::memcpy(image.data() + stringsOffset, strings.data(), strings.size());
  return image;
}

// Passing std::nullopt leaves out the DT_SONAME entry, which moves the string table 16 bytes
// forward; kSonameEntry then no longer points at a soname entry.
Image Build64(std::optional<std::string> soname = kSoname) {
  return BuildImage<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(HostElfTarget().machine, soname);
}

Image Build32(std::uint16_t machine) {
  return BuildImage<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(machine, kSoname);
}

// Offsets in a Build64 image.
constexpr std::size_t kLoadHeader = sizeof(Elf64_Ehdr);
constexpr std::size_t kDynamicHeader = kLoadHeader + sizeof(Elf64_Phdr);
constexpr std::size_t kDynamicEntries = kDynamicHeader + sizeof(Elf64_Phdr);
// These three follow the order of the add calls in BuildImage: DT_STRTAB, DT_STRSZ, DT_SONAME.
constexpr std::size_t kStrtabEntry = kDynamicEntries;
constexpr std::size_t kStrszEntry = kDynamicEntries + sizeof(Elf64_Dyn);
constexpr std::size_t kSonameEntry = kDynamicEntries + 2 * sizeof(Elf64_Dyn);

using HeaderChange = std::function<void(Elf64_Ehdr&)>;
using ProgramChange = std::function<void(Elf64_Phdr&)>;
using DynamicChange = std::function<void(Elf64_Dyn&)>;

// `build` is called by the test rather than while the table is made, and `target` is the
// architecture the image is read for, which need not be its own.
struct ImageCase {
  const char* what;
  std::function<Image()> build;
  ElfTarget target;
  ElfKind kind;
  std::string soname;
};

Image Changed(Image image, const std::function<void(Image&)>& change) {
  change(image);
  return image;
}

std::vector<ImageCase> ImageCases() {
  const ElfTarget host = HostElfTarget();
  const ElfTarget i386 = {ELFCLASS32, EM_386};
  // The HeaderChange parameter lets Patch deduce its record type, which a bare lambda would not.
  // The change is captured by value because the returned builder outlives this call.
  const auto header = [](HeaderChange c) {
    return [c] { return Changed(Build64(), [&](Image& i) { Patch(i, 0, c); }); };
  };
  const auto program = [](std::size_t at, ProgramChange c) {
    return [at, c] { return Changed(Build64(), [&](Image& i) { Patch(i, at, c); }); };
  };
  const auto entry = [](std::size_t at, DynamicChange c) {
    return [at, c] { return Changed(Build64(), [&](Image& i) { Patch(i, at, c); }); };
  };
  // Sound images for another architecture are foreign; damaged or unsuitable ones are unreadable.
  // The wrapping cases pick values whose overflowing sums look valid: a load offset of 2^64 - 1
  // plus the string table's 240 gives 239, inside the file. A string table size of 4 leaves only
  // "lib" after the first NUL, with no terminator.
  return {
      {"shared object", [] { return Build64(); }, host, ElfKind::kSharedObject, kSoname},
      {"no soname", [] { return Build64(std::nullopt); }, host, ElfKind::kSharedObject, ""},
      {"32-bit for a 32-bit target", [] { return Build32(EM_386); }, i386, ElfKind::kSharedObject,
       kSoname},
      {"32-bit for this target", [] { return Build32(EM_386); }, host,
       ElfKind::kForeignArchitecture, ""},
      {"64-bit for a 32-bit target", [] { return Build64(); }, i386, ElfKind::kForeignArchitecture,
       ""},
      {"other machine", header([](auto& h) { h.e_machine = ForeignMachine(); }), host,
       ElfKind::kForeignArchitecture, ""},
      {"other byte order",
       [] {
         return Changed(Build64(), [](Image& i) {
           i[EI_DATA] = kHostByteOrder == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
           // Swapping the two bytes of e_type keeps it ET_DYN when read in the declared order. The
           // other fields stay in host order, so the verdict must not depend on them.
           std::swap(i[offsetof(Elf64_Ehdr, e_type)], i[offsetof(Elf64_Ehdr, e_type) + 1]);
         });
       },
       host, ElfKind::kForeignArchitecture, ""},
      {"executable", header([](auto& h) { h.e_type = ET_EXEC; }), host, ElfKind::kUnreadable, ""},
      {"relocatable", header([](auto& h) { h.e_type = ET_REL; }), host, ElfKind::kUnreadable, ""},
      {"bad magic", [] { return Changed(Build64(), [](Image& i) { i[1] = 'X'; }); }, host,
       ElfKind::kUnreadable, ""},
      {"bad class", [] { return Changed(Build64(), [](Image& i) { i[EI_CLASS] = 7; }); }, host,
       ElfKind::kUnreadable, ""},
      {"empty file", [] { return Image{}; }, host, ElfKind::kUnreadable, ""},
      {"text", [] { return Image{'h', 'e', 'l', 'l', 'o', '\n'}; }, host, ElfKind::kUnreadable, ""},
      {"wrong program header size", header([](auto& h) { h.e_phentsize = 40; }), host,
       ElfKind::kUnreadable, ""},
      {"no program headers", header([](auto& h) { h.e_phnum = 0; }), host, ElfKind::kUnreadable,
       ""},
      {"program headers past the end", header([](auto& h) { h.e_phoff = 4096; }), host,
       ElfKind::kUnreadable, ""},
      {"program header offset wraps", header([](auto& h) { h.e_phoff = ~Elf64_Off{0} - 8; }), host,
       ElfKind::kUnreadable, ""},
      {"too many program headers", header([](auto& h) { h.e_phnum = 60000; }), host,
       ElfKind::kUnreadable, ""},
      {"no dynamic segment", program(kDynamicHeader, [](auto& p) { p.p_type = PT_NOTE; }), host,
       ElfKind::kUnreadable, ""},
      {"dynamic segment past the end",
       program(kDynamicHeader, [](auto& p) { p.p_offset = 1 << 20; }), host, ElfKind::kUnreadable,
       ""},
      {"dynamic segment size wraps",
       program(kDynamicHeader, [](auto& p) { p.p_filesz = ~Elf64_Xword{0}; }), host,
       ElfKind::kUnreadable, ""},
      {"string table outside every segment",
       entry(kStrtabEntry, [](auto& d) { d.d_un.d_ptr = 0x900000; }), host, ElfKind::kUnreadable,
       ""},
      {"string table below the segment",
       entry(kStrtabEntry, [](auto& d) { d.d_un.d_ptr = kBaseAddress - 1; }), host,
       ElfKind::kUnreadable, ""},
      {"no string table", entry(kStrtabEntry, [](auto& d) { d.d_tag = DT_DEBUG; }), host,
       ElfKind::kUnreadable, ""},
      {"soname beyond the string table",
       entry(kSonameEntry, [](auto& d) { d.d_un.d_val = 1 << 30; }), host, ElfKind::kUnreadable,
       ""},
      {"string table size cuts the soname", entry(kStrszEntry, [](auto& d) { d.d_un.d_val = 4; }),
       host, ElfKind::kUnreadable, ""},
      {"load segment offset wraps",
       program(kLoadHeader, [](auto& p) { p.p_offset = ~Elf64_Off{0}; }), host,
       ElfKind::kUnreadable, ""},
      {"soname without its end", [] { return Changed(Build64(), [](Image& i) { i.pop_back(); }); },
       host, ElfKind::kUnreadable, ""},
  };
}

TEST(ElfSonameTest, ReadsIdentityOfImages) {
  for (const auto& c : ImageCases()) {
    SCOPED_TRACE(c.what);
    const Image image = c.build();
    const ElfIdentity identity = ReadElfIdentity(image, c.target);
    EXPECT_EQ(identity.kind, c.kind);
    EXPECT_EQ(identity.soname, c.soname);
  }
}

// A soname can only be read from the image itself.
void ExpectSane(const Image& image, const ElfIdentity& identity) {
  if (identity.kind != ElfKind::kSharedObject) {
    EXPECT_EQ(identity.soname, "");
    return;
  }
  // A shared object without DT_SONAME is valid and has an empty soname.
  if (identity.soname.empty()) return;
  // Converted to unsigned char so that bytes from 0x80 up compare equal to the image's even where
  // char is signed.
  const Image soname(identity.soname.begin(), identity.soname.end());
  EXPECT_NE(std::search(image.begin(), image.end(), soname.begin(), soname.end()), image.end())
      << identity.soname;
}

TEST(ElfSonameTest, EveryTruncationOfAnImageIsUnreadable) {
  const Image whole = Build64();
  // Even the longest cut, one byte short, loses the NUL that ends the soname.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Image cut(whole.begin(), whole.begin() + size);
    EXPECT_EQ(ReadElfIdentity(cut).kind, ElfKind::kUnreadable) << "size " << size;
  }
}

TEST(ElfSonameTest, SingleByteChangesStayInsideTheImage) {
  const std::pair<Image, ElfTarget> images[] = {{Build64(), HostElfTarget()},
                                                {Build32(EM_386), {ELFCLASS32, EM_386}}};
  for (auto [image, target] : images) {
    // Shows that the unchanged image is read to the end; otherwise the changes below could all
    // stop at an early refusal and prove little.
    ASSERT_EQ(ReadElfIdentity(image, target).soname, kSoname);
    for (std::size_t at = 0; at < image.size(); ++at) {
      const unsigned char original = image[at];
      // The last value flips one bit, so it differs from the original at every position; the fixed
      // ones may happen to equal it.
      for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF, original ^ 0x10}) {
        image[at] = static_cast<unsigned char>(value);
        ExpectSane(image, ReadElfIdentity(image, target));
      }
      // Restored so that each reading sees a single changed byte.
      image[at] = original;
    }
  }
}

// A file that cannot be opened gives an empty image, not an error.
Image ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Image(std::istreambuf_iterator<char>(file), {});
}

TEST(ElfSonameTest, ChangedAndTruncatedSystemLibraryNeverCrashes) {
  Image image = ReadFile(test_support::RealLibpqPath());
  // Also guards the loop below, which indexes the first 1024 bytes unchecked and needs a library
  // that was really read.
  ASSERT_EQ(ReadElfIdentity(image).soname, "libpq.so.5");
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 random(20240615);
  // The headers and program headers lie in the first kilobyte.
  std::uniform_int_distribution<std::size_t> position(0, 1023);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 5000; ++round) {
    const std::size_t at = position(random);
    const unsigned char original = image[at];
    image[at] = static_cast<unsigned char>(byte(random));
    ExpectSane(image, ReadElfIdentity(image));
    image[at] = original;
  }
  // The cuts fall at nothing, just past the 16 identification bytes, right after the ELF header,
  // and then deeper into the file. Some may still be readable, so only ExpectSane is asked.
  for (std::size_t size : {std::size_t{0}, std::size_t{17}, sizeof(Elf64_Ehdr), std::size_t{1000},
                           image.size() / 2, image.size() - 1}) {
    const Image cut(image.begin(), image.begin() + size);
    ExpectSane(cut, ReadElfIdentity(cut));
  }
}

TEST(ElfSonameTest, ReadsFiles) {
  const std::string dir = ::testing::TempDir();
  struct FileCase {
    std::string path;
    ElfKind kind;
    std::string soname;
  };
  // A directory and a missing file are reported as unreadable through the returned kind, like
  // damaged contents.
  const FileCase cases[] = {
      {test_support::RealLibpqPath(), ElfKind::kSharedObject, "libpq.so.5"},
      {test_support::CLibraryPath(), ElfKind::kSharedObject, "libc.so.6"},
      {dir, ElfKind::kUnreadable, ""},
      {dir + "/no-such-file", ElfKind::kUnreadable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ElfIdentity identity = ReadElfFileIdentity(c.path);
    EXPECT_EQ(identity.kind, c.kind);
    EXPECT_EQ(identity.soname, c.soname);
  }
}

}  // namespace
}  // namespace bwk
