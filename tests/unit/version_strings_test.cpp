/*
 * Checks which version strings of a library file let it pass as a usable libpq. Each test starts
 * from an accepted set and varies one string, so a refusal can be traced to that string.
 */
#include "libpq/version_strings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace bwk {
namespace {

using Strings = std::map<std::string, std::string>;

Strings Libpq(std::optional<std::string> productVersion) {
  Strings s = {{"ProductName", "PostgreSQL"},
               {"FileDescription", "PostgreSQL Access Library"},
               {"InternalName", "libpq"}};
  // Without a value the key is absent, which is a different case from an empty version.
  if (productVersion) s["ProductVersion"] = *productVersion;
  return s;
}

// The leading number decides: "16beta2" counts as 16 and "9.6.24" as 9. It must start the text,
// and one too large for an integer is refused.
TEST(VersionStringsTest, AcceptsReleasesFromTenOn) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"10.23", true},       {"15.18", true},
      {"18.1", true},        {"16beta2", true},
      {"17", true},          {"10, 0, 0, 0", true},
      {"9.6.24", false},     {"7, 1, 2, 0", false},
      {"7.1.2", false},      {"", false},
      {"x15", false},        {" 15.1", false},
      {"15-1", false},       {"99999999999999999999", false},
      {std::nullopt, false},
  };
  for (const auto& [version, accepted] : cases) {
    EXPECT_EQ(IsAcceptableLibpqVersion(Libpq(version)), accepted) << version.value_or("(none)");
  }
}

TEST(VersionStringsTest, OtherProductsAreRefused) {
  const std::pair<const char*, const char*> changes[] = {
      {"ProductName", "postgresql"},
      {"ProductName", "PostgreSQL "},
      {"FileDescription", "PostgreSQL ODBC Driver"},
      {"InternalName", "libpq.dll"},
      {"InternalName", "LIBPQ"},
  };
  // Each string is tried with a wrong value and then removed, as both must be refused.
  for (const auto& [name, value] : changes) {
    Strings s = Libpq("15.18");
    s[name] = value;
    EXPECT_FALSE(IsAcceptableLibpqVersion(s)) << name << "=" << value;
    s.erase(name);
    EXPECT_FALSE(IsAcceptableLibpqVersion(s)) << "without " << name;
  }
  // Shows that the unchanged set passes.
  EXPECT_TRUE(IsAcceptableLibpqVersion(Libpq("15.18")));
}

}  // namespace
}  // namespace bwk
