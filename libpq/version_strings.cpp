#include "libpq/version_strings.h"

#include <cctype>

namespace bwk {
namespace {

// The oldest client library release the driver accepts.
constexpr int kOldestRelease = 10;

// The release number that begins a ProductVersion text, or -1 when it does
// not begin with digits followed by the end, a dot, a comma or letters.
int LeadingRelease(const std::string& version) {
  int release = 0;
  std::size_t i = 0;
  for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])); ++i) {
    release = release * 10 + (version[i] - '0');
    if (release > 9999) return -1;
  }
  if (i == 0) return -1;
  if (i < version.size() && version[i] != '.' && version[i] != ',' &&
      !std::isalpha(static_cast<unsigned char>(version[i]))) {
    return -1;
  }
  return release;
}

bool Holds(const std::map<std::string, std::string>& strings, const char* name,
           const char* expected) {
  const auto it = strings.find(name);
  return it != strings.end() && it->second == expected;
}

}  // namespace

const std::vector<std::string>& LibpqVersionStringNames() {
  static const std::vector<std::string> names = {"ProductName", "FileDescription", "InternalName",
                                                 "ProductVersion"};
  return names;
}

bool IsAcceptableLibpqVersion(const std::map<std::string, std::string>& strings) {
  if (!Holds(strings, "ProductName", "PostgreSQL") ||
      !Holds(strings, "FileDescription", "PostgreSQL Access Library") ||
      !Holds(strings, "InternalName", "libpq")) {
    return false;
  }
  const auto version = strings.find("ProductVersion");
  return version != strings.end() && LeadingRelease(version->second) >= kOldestRelease;
}

}  // namespace bwk
