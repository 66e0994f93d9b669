#include "tools/dbxsql/client_characters.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>

#include "tools/dbxsql/loaded_libpq.h"

namespace bwk::dbxsql {

ClientCharacters ClientCharacters::Of(ISQLConnection* connection) {
  PGconn* handle = nullptr;
  std::int16_t length = 0;
  if (!connection ||
      connection->GetOption(connNativeHandle, &handle, sizeof handle, &length) != SQL_SUCCESS ||
      !handle) {
    return {};
  }
  static const auto mblen = reinterpret_cast<MblenFn>(LoadedLibpqEntry("PQmblen"));
  static const auto clientEncoding =
      reinterpret_cast<decltype(&PQclientEncoding)>(LoadedLibpqEntry("PQclientEncoding"));
  if (!mblen || !clientEncoding) return {};
  const int encoding = clientEncoding(handle);
  return encoding < 0 ? ClientCharacters() : ClientCharacters(mblen, encoding);
}

std::size_t ClientCharacters::Length(std::string_view text) const {
  if (text.empty()) return 0;
  if (!mblen_ || static_cast<unsigned char>(text[0]) < 0x80) return 1;
  // PQmblen reads a character's bytes up to a NUL: it is given a copy that
  // ends within the text, never the text's next bytes. No encoding's
  // characters are longer than four bytes.
  char bytes[5] = {};
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), 4), bytes);
  const int n = mblen_(bytes, encoding_);
  return std::clamp<std::size_t>(n < 1 ? 1 : static_cast<std::size_t>(n), 1, text.size());
}

}  // namespace bwk::dbxsql
