/*
 * Bounds the bytes per character by looking an encoding name up in two fixed tables, and combines
 * a client's and a server's encoding into that width plus whether bytes arrive unconverted. Names
 * are uppercased before any comparison, so case does not matter.
 */
#include "convert/encoding_width.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace bwk {
namespace {

// The server's client-side multi-byte encodings and their widest character.
constexpr std::pair<std::string_view, int> kMultiByte[] = {
    {"UTF8", 4},          {"EUC_JP", 3},         {"EUC_CN", 3},
    {"EUC_KR", 3},        {"EUC_TW", 4},         {"EUC_JIS_2004", 3},
    {"SJIS", 2},          {"BIG5", 2},           {"GBK", 2},
    {"UHC", 2},           {"GB18030", 4},        {"JOHAB", 3},
    {"MULE_INTERNAL", 4}, {"SHIFT_JIS_2004", 2},
};

// Single-byte encodings the server knows; anything else is treated as
// unknown, so that a name never seen before gets the widest room.
constexpr std::string_view kSingleByte[] = {
    "SQL_ASCII",  "LATIN1",  "LATIN2",  "LATIN3",  "LATIN4",     "LATIN5",     "LATIN6",
    "LATIN7",     "LATIN8",  "LATIN9",  "LATIN10", "WIN1256",    "WIN1258",    "WIN866",
    "WIN874",     "KOI8R",   "WIN1251", "WIN1252", "ISO_8859_5", "ISO_8859_6", "ISO_8859_7",
    "ISO_8859_8", "WIN1250", "WIN1253", "WIN1254", "WIN1255",    "WIN1257",    "KOI8U",
};

constexpr int kWidest = 4;

std::string UpperName(std::string_view encoding) {
  std::string name;
  // toupper is undefined for negative values other than EOF, which a plain char above 127 may
  // become without the cast.
  for (char c : encoding) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

int MaxCharacterBytes(std::string_view encoding) {
  const std::string name = UpperName(encoding);
  for (const auto& [multi, width] : kMultiByte) {
    if (name == multi) return width;
  }
  for (std::string_view single : kSingleByte) {
    if (name == single) return 1;
  }
  return kWidest;
}

ReceivedEncoding ReceivedEncodingOf(std::string_view clientEncoding,
                                    std::string_view serverEncoding) {
  const std::string client = UpperName(clientEncoding);
  const std::string server = UpperName(serverEncoding);
  // Only case is evened out: "utf8" equals "UTF8", but "UTF-8" does not and counts as converted.
  const bool asStored = client == server || client == "SQL_ASCII" || server == "SQL_ASCII";
  const int width = MaxCharacterBytes(client);
  if (client != "SQL_ASCII") return {width, asStored};
  // SQL_ASCII is in the table as 1 byte, so the server's width decides: with a UTF8 server the
  // result is max(1, 4) = 4, and with SQL_ASCII on both sides it is 1.
  return {std::max(width, MaxCharacterBytes(server)), asStored};
}

}  // namespace bwk
