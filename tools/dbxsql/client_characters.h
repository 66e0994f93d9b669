// Where the characters of a statement text end, in the client encoding of
// the connection it is for. In SJIS, SHIFT_JIS_2004, BIG5, GBK, GB18030 and
// JOHAB the second byte of a character may be an ASCII byte (ソ in SJIS is
// 0x83 0x5C, a backslash), so the statement splitter must step over whole
// characters.
// The lengths come from the client library the driver loaded (PQmblen), for
// the encoding the connection uses now (PQclientEncoding).
#ifndef BWK_TOOLS_DBXSQL_CLIENT_CHARACTERS_H
#define BWK_TOOLS_DBXSQL_CLIENT_CHARACTERS_H

#include <cstddef>
#include <string_view>

#include "dbxpress.h"

namespace bwk::dbxsql {

class ClientCharacters {
 public:
  using MblenFn = int (*)(const char*, int);

  // Single bytes: every byte is a character.
  ClientCharacters() = default;
  // The characters of `encoding` as `mblen` cuts them.
  ClientCharacters(MblenFn mblen, int encoding) : mblen_(mblen), encoding_(encoding) {}

  // The connection's client encoding at this moment; single bytes when the
  // connection or the client library cannot tell.
  static ClientCharacters Of(ISQLConnection* connection);

  // The length of the character that begins `text`: 1 for a byte below
  // 0x80, at least 1 and never beyond the text's end.
  std::size_t Length(std::string_view text) const;

 private:
  MblenFn mblen_ = nullptr;
  int encoding_ = 0;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CLIENT_CHARACTERS_H
