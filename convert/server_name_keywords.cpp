/*
 * Reads the keyword part of a server name into a list of settings, and decodes percent escapes.
 * ParseKeywordPart splits at "&" and "=" before it decodes a value, so an escaped "&" (%26) stays
 * inside its value. The first bad piece fails the whole part.
 */
#include "convert/server_name_keywords.h"

#include "common/messages.h"

namespace bwk {
namespace {

// Returns -1 for a character that is no hex digit, so callers test for >= 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsKeywordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view kRefusedKeywords[] = {
    "host",    "hostaddr",    "port",    "dbname",      "user",        "password",
    "options", "replication", "service", "servicefile", "sslpassword",
};

Status Malformed(std::string_view piece) {
  return Status::Error(FormatMessage(kMsgServerNameMalformed, piece));
}

}  // namespace

std::optional<std::string> DecodeServerNameEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as written: "%4" and "%zz" come out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      // For "%2F" this is 2 * 16 + 15 = 47, the "/".
      const char byte = static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      if (byte == '\0') return std::nullopt;
      out += byte;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ServerNameMaySet(std::string_view keyword) {
  for (std::string_view refused : kRefusedKeywords) {
    if (keyword == refused) return false;
  }
  return true;
}

Result<std::vector<ConnectionKeyword>> ParseKeywordPart(std::string_view part) {
  std::vector<ConnectionKeyword> keywords;
  while (!part.empty()) {
    const std::size_t amp = part.find('&');
    const std::string_view piece = part.substr(0, amp);
    part = amp == std::string_view::npos ? std::string_view() : part.substr(amp + 1);
    // Empty pieces are skipped, so "a=1&&b=2" gives two settings.
    if (piece.empty()) continue;
    // Only the first "=" splits: "a=b=c" sets a to "b=c".
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos || eq == 0) return Malformed(piece);
    const std::string_view name = piece.substr(0, eq);
    for (char c : name) {
      if (!IsKeywordCharacter(c)) return Malformed(name);
    }
    // Refused before the value is looked at, so that no failure text shows
    // the value of a password.
    if (!ServerNameMaySet(name)) return Status::Error(FormatMessage(kMsgKeywordRefused, name));
    std::optional<std::string> value = DecodeServerNameEscapes(piece.substr(eq + 1));
    if (!value) return Malformed(piece);
    // Repeated names are all kept, in the order given.
    keywords.push_back({std::string(name), std::move(*value)});
  }
  return keywords;
}

}  // namespace bwk
