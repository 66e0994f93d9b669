/*
 * Sizes a NUL-terminated bytea text without allocating; a null pointer counts as 0 bytes.
 */
#include "convert/bytea_length.h"

#include <cstring>

namespace bwk {

std::size_t DecodedByteaLength(const char* text) {
  if (!text) return 0;
  if (text[0] == '\\' && text[1] == 'x') return std::strlen(text + 2) / 2;
  std::size_t n = 0;
  for (const char* p = text; *p; ++n) {
    if (*p != '\\' || !p[1]) {
      ++p;
      continue;
    }
    ++p;  // the escape
    if (*p >= '0' && *p <= '9') {
      // "\1012" counts as 2 bytes: the escape takes 101, and the last 2 stands alone.
      for (int digits = 0; digits < 3 && *p >= '0' && *p <= '9'; ++digits) ++p;
    } else {
      ++p;
    }
  }
  return n;
}

}  // namespace bwk
