// getErrorMessageLen and getErrorMessage, which the connection, command,
// cursor and metadata object share: the length reported and the text copied
// agree, so a host that sizes its buffer from the one can take the other.
#ifndef BWK_DRIVER_ERROR_MESSAGE_COPY_H
#define BWK_DRIVER_ERROR_MESSAGE_COPY_H

#include <algorithm>
#include <cstdint>
#include <string>

#include "dbxpress.h"
#include "driver/bounded_text.h"

namespace bwk {

// getErrorMessageLen can report at most 65535, so at most that many
// characters and a NUL are ever copied.
inline constexpr std::size_t kMaxErrorTextLength = 65535;

inline SQLResult ReportErrorLength(const std::string& text, std::uint16_t* errorLen) {
  if (!errorLen) return SQL_ERROR;
  *errorLen = static_cast<std::uint16_t>(std::min(text.size(), kMaxErrorTextLength));
  return SQL_SUCCESS;
}

inline SQLResult CopyErrorText(const std::string& text, char* error) {
  if (!error) return SQL_ERROR;
  CopyWithNul(text, error, kMaxErrorTextLength);
  return SQL_SUCCESS;
}

}  // namespace bwk

#endif  // BWK_DRIVER_ERROR_MESSAGE_COPY_H
