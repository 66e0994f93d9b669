/*
 * Tells a scanner how many bytes to step over for the next character. CharacterRuleOf reduces an
 * encoding name to its cleaned form and finds its rule in a table; CharacterLength then applies
 * that rule to the first one or two bytes of the text. The rule depends only on the name, so it
 * can be looked up once and reused.
 */
#include "convert/character_length.h"

#include <algorithm>
#include <array>
#include <string>

namespace bwk {
namespace {

// The server's way of comparing encoding names: letters and digits only,
// in lower case ("Shift_JIS" and "shiftjis" are one name).
std::string CleanName(std::string_view name) {
  std::string clean;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      clean += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      clean += c;
    }
  }
  return clean;
}

struct NamedRule {
  // Compared with a cleaned name, so an entry spelled "Shift_JIS" would never match.
  std::string_view name;  // cleaned
  CharacterRule rule;
};

// The client-only multi-byte encodings under their names and aliases.
constexpr std::array<NamedRule, 17> kRules{{
    {"sjis", CharacterRule::kSjis},
    {"shiftjis", CharacterRule::kSjis},
    {"mskanji", CharacterRule::kSjis},
    {"win932", CharacterRule::kSjis},
    {"windows932", CharacterRule::kSjis},
    {"shiftjis2004", CharacterRule::kSjis},
    {"big5", CharacterRule::kTwoByte},
    {"win950", CharacterRule::kTwoByte},
    {"windows950", CharacterRule::kTwoByte},
    {"gbk", CharacterRule::kTwoByte},
    {"win936", CharacterRule::kTwoByte},
    {"windows936", CharacterRule::kTwoByte},
    {"uhc", CharacterRule::kTwoByte},
    {"win949", CharacterRule::kTwoByte},
    {"windows949", CharacterRule::kTwoByte},
    {"gb18030", CharacterRule::kGb18030},
    {"johab", CharacterRule::kJohab},
}};

std::size_t RuleLength(CharacterRule rule, unsigned char lead, int second) {
  // Must come before the rules: an ASCII lead byte is one character in each of them.
  if (lead < 0x80) return 1;
  switch (rule) {
    case CharacterRule::kSingleByte:
      return 1;
    case CharacterRule::kSjis:
      return lead >= 0xA1 && lead <= 0xDF ? 1 : 2;
    case CharacterRule::kTwoByte:
      return 2;
    case CharacterRule::kGb18030:
      // 0x81 followed by 0x30, the digit 0, gives 4; 0x81 followed by 0x40 gives 2.
      return second >= '0' && second <= '9' ? 4 : 2;
    case CharacterRule::kJohab:
      return lead == 0x8F ? 3 : 2;
  }
  return 1;
}

}  // namespace

CharacterRule CharacterRuleOf(std::string_view encoding) {
  const std::string clean = CleanName(encoding);
  for (const NamedRule& r : kRules) {
    if (r.name == clean) return r.rule;
  }
  return CharacterRule::kSingleByte;
}

std::size_t CharacterLength(CharacterRule rule, std::string_view text) {
  if (text.empty()) return 0;
  // -1 marks a missing second byte and can't be mistaken for a digit.
  const int second = text.size() > 1 ? static_cast<unsigned char>(text[1]) : -1;
  // The cut to text.size() keeps a caller from stepping past the end: a lone 0x83 in SJIS has rule
  // length 2 but gives 1.
  return std::min(RuleLength(rule, static_cast<unsigned char>(text[0]), second), text.size());
}

}  // namespace bwk
