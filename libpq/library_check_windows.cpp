// The client library check on Windows: the file's version resource says
// which product and release it is.
#include "common/errors.h"
#include "common/messages.h"
#include "libpq/loader.h"
#include "libpq/version_strings.h"
#include "port/platform.h"

namespace bwk {

bool CheckLibpqVersion(const std::string& path) {
  const auto strings = platform::ReadVersionStrings(path, LibpqVersionStringNames());
  if (!strings) throw BWKException(FormatMessage(kMsgLibpqInternal, LibpqFileName));
  if (!IsAcceptableLibpqVersion(*strings)) return false;
  LibpqLastError.clear();
  return true;
}

}  // namespace bwk
