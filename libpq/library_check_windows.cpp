// The client library check on Windows: the file's version resource says
// which product and release it is.
#include "common/messages.h"
#include "libpq/loader.h"
#include "libpq/version_strings.h"
#include "port/platform.h"

namespace bwk {

Result<bool> CheckLibpqVersion(const std::string& path) {
  const auto strings = platform::ReadVersionStrings(path, LibpqVersionStringNames());
  if (!strings) return Status::Error(FormatMessage(kMsgLibpqInternal, LibpqFileName));
  return IsAcceptableLibpqVersion(*strings);
}

}  // namespace bwk
