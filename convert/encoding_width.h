// How many bytes one character takes at most in a client encoding, so that
// a column declared for n characters can be given room for n of the widest.
#ifndef BWK_CONVERT_ENCODING_WIDTH_H
#define BWK_CONVERT_ENCODING_WIDTH_H

#include <string_view>

namespace bwk {

// The widest character of the encoding the server names (client_encoding,
// e.g. "UTF8", "LATIN1", "SJIS"), in bytes. The multi-byte encodings the
// server can send to a client are listed; every other name is a single-byte
// encoding. An empty or unknown name counts as 4, the widest any has.
int MaxCharacterBytes(std::string_view encoding);

// How a client receives the texts of a database.
struct ReceivedEncoding {
  // The widest character the client receives, in bytes.
  int characterBytes;
  // The client receives the bytes as they are stored: no conversion, as
  // between equal encodings or with SQL_ASCII on either side. Otherwise a
  // stored byte may grow into one character of the client's widest.
  bool storedBytes;
};

// How a client with `clientEncoding` receives a database in `serverEncoding`
// (the names the server reports). A client that asks for SQL_ASCII gets the
// database's bytes unconverted, so its characters are as wide as the
// database's widest.
ReceivedEncoding ReceivedEncodingOf(std::string_view clientEncoding,
                                    std::string_view serverEncoding);

}  // namespace bwk

#endif  // BWK_CONVERT_ENCODING_WIDTH_H
