// The texts of a client library file that exists but would not load.
#include "libpq/load_failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/messages.h"

namespace bwk {
namespace {

TEST(LoadFailure, TheMissingLibraryIsTakenFromTheSystemsReason) {
  const std::string path = "/opt/pg/libpq.so.5";
  const struct {
    std::string reason;
    std::optional<std::string> missing;
  } cases[] = {
      {"libssl.so.3: cannot open shared object file: No such file or directory", "libssl.so.3"},
      {"/opt/pg/libpq.so.5: cannot open shared object file: Permission denied", std::nullopt},
      {"libpq.so.5: cannot open shared object file: No such file or directory", std::nullopt},
      {"/opt/pg/libpq.so.5: invalid ELF header", std::nullopt},
      {"/opt/pg/libpq.so.5: undefined symbol: SSL_new", std::nullopt},
      {": cannot open shared object file", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MissingLibraryInReason(path, c.reason), c.missing) << c.reason;
}

TEST(LoadFailure, TheTextSaysTheFileWasFoundAndWhatIsMissing) {
  const std::string path = "/opt/pg/libpq.so.5";
  const std::string missing =
      "libssl.so.3: cannot open shared object file: No such file or directory";
  const struct {
    platform::LibraryError error;
    std::string text;
  } cases[] = {
      {{missing, false},
       "LIBPQ library [/opt/pg/libpq.so.5] was found but could not be loaded: a library it "
       "needs, libssl.so.3, is missing (" +
           missing + ")."},
      {{"/opt/pg/libpq.so.5: undefined symbol: SSL_new", false},
       "LIBPQ library [/opt/pg/libpq.so.5] was found but could not be loaded: "
       "/opt/pg/libpq.so.5: undefined symbol: SSL_new"},
      // A missing module that no search can name (a file that cannot be
      // read for its imports).
      {{"The specified module could not be found.", true},
       "LIBPQ library [/opt/pg/libpq.so.5] was found but could not be loaded: a library it "
       "needs is missing (The specified module could not be found.)."},
  };
  for (const auto& c : cases) {
    const std::string text = LoadFailureText(path, c.error);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(IsLoadFailureText(text));
  }
  EXPECT_FALSE(IsLoadFailureText(FormatMessage(kMsgLibpqNotFound, "libpq.so.5")));
  EXPECT_FALSE(IsLoadFailureText(FormatMessage(kMsgLibpqWrongVersion, path)));
  EXPECT_FALSE(IsLoadFailureText(MessageText(kMsgLibpqNotLoadable)));
}

// A small PE image with one section that holds the import directory: the
// descriptors of `names`, then the names.
std::string PeImage(const std::vector<std::string>& names, bool plus) {
  std::string image(0x400, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) image[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  };
  image[0] = 'M';
  image[1] = 'Z';
  put(0x3C, 0x40, 4);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  const std::size_t coff = 0x44, optional = coff + 20;
  const std::uint32_t optionalSize = plus ? 0xF0 : 0xE0;
  put(coff, plus ? 0x8664 : 0x14C, 2);
  put(coff + 2, 1, 2);  // one section
  put(coff + 16, optionalSize, 2);
  put(optional, plus ? 0x20B : 0x10B, 2);
  const std::size_t directories = optional + (plus ? 112 : 96);
  put(directories - 4, 16, 4);
  put(directories + 8, 0x1000, 4);  // the import directory's address
  const std::size_t section = optional + optionalSize;
  put(section + 8, 0x200, 4);    // virtual size
  put(section + 12, 0x1000, 4);  // virtual address
  put(section + 16, 0x200, 4);   // size in the file
  put(section + 20, 0x200, 4);   // where in the file
  std::size_t name = 0x100;
  for (std::size_t i = 0; i < names.size(); ++i) {
    put(0x200 + i * 20 + 12, static_cast<std::uint32_t>(0x1000 + name), 4);
    put(0x200 + i * 20 + 16, 0x1080, 4);  // the thunks: only not zero
    image.replace(0x200 + name, names[i].size() + 1, names[i] + '\0');
    name += names[i].size() + 1;
  }
  return image;
}

TEST(LoadFailure, ImportsAreReadFromPe32AndPe32Plus) {
  const std::vector<std::string> names = {"KERNEL32.dll", "libssl-3.dll", "libcrypto-3.dll"};
  for (bool plus : {false, true}) {
    EXPECT_EQ(PeImportNames(PeImage(names, plus)), names) << plus;
    EXPECT_TRUE(PeImportNames(PeImage({}, plus)).empty()) << plus;
    // Cut inside the first name: no name is made up of what is missing.
    EXPECT_TRUE(PeImportNames(PeImage(names, plus).substr(0, 0x305)).empty()) << plus;
  }
}

TEST(LoadFailure, NoImportsFromWhatIsNoPeImage) {
  EXPECT_TRUE(PeImportNames("").empty());
  EXPECT_TRUE(PeImportNames("MZ").empty());
  EXPECT_TRUE(PeImportNames(std::string("\x7F"
                                        "ELF",
                                        4) +
                            std::string(200, '\0'))
                  .empty());
  std::string truncated = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4) + "PE";
  EXPECT_TRUE(PeImportNames(truncated).empty());
  // A header offset beyond the end.
  std::string far = "MZ" + std::string(0x3A, '\0') + std::string("\xFF\xFF\xFF\xFF", 4) + "PE";
  EXPECT_TRUE(PeImportNames(far).empty());
}

}  // namespace
}  // namespace bwk
