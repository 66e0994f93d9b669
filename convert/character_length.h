// Where each character of a statement text ends, in the client encoding the
// text is written in.
//
// In the encodings the server accepts only from clients (SJIS,
// SHIFT_JIS_2004, BIG5, GBK, UHC, GB18030, JOHAB) the second byte of a character may be an ASCII
// byte: ソ in SJIS is 0x83 0x5C, whose second byte reads as a backslash, and GB18030's four-byte
// characters hold ASCII digits. A scanner that reads such a text byte by byte sees quotes closed or
// escaped that the server, which reads characters, does not. Every other encoding (UTF8, the EUC
// encodings, the single-byte ones) keeps bytes below 0x80 for ASCII characters alone, so a byte
// scanner reads them right.
//
// The rules are those of the client library's PQmblen, byte for byte.
#ifndef BWK_CONVERT_CHARACTER_LENGTH_H
#define BWK_CONVERT_CHARACTER_LENGTH_H

#include <cstddef>
#include <string_view>

namespace bwk {

// How an encoding's characters are cut into bytes.
enum class CharacterRule {
  kSingleByte,  // every byte below 0x80 is a character of its own
  kSjis,        // 0xA1-0xDF one byte (half-width katakana), other high bytes lead two
  kTwoByte,     // BIG5, GBK, UHC: every high byte leads two
  kGb18030,     // a high byte leads four when a digit follows it, else two
  kJohab,       // 0x8E leads two, 0x8F three, other high bytes two
};

// The rule of the encoding the server names (client_encoding, e.g. "SJIS";
// the aliases the server accepts, such as "Shift_JIS" or "WIN936", too, in
// any case, and without the "_" and "-" it ignores). An empty or unknown name, and every encoding
// whose bytes below 0x80 are always ASCII, gives kSingleByte.
CharacterRule CharacterRuleOf(std::string_view encoding);

// The length in bytes of the character that begins `text`: at least 1 (for
// a non-empty text) and never more than text.size(), so a character cut by
// the end of the text ends there.
std::size_t CharacterLength(CharacterRule rule, std::string_view text);

}  // namespace bwk

#endif  // BWK_CONVERT_CHARACTER_LENGTH_H
