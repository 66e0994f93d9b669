#include "convert/integer_text.h"

#include <charconv>

#include "convert/convert_error.h"

namespace bwk {
namespace {

// Parses the whole of `text` as an optional sign and decimal digits.
template <typename Integer>
Result<Integer> ParseWholeInteger(std::string_view text) {
  // from_chars reads a "-" itself but no "+"; one "+" is taken off here, and
  // a second sign after it is left for from_chars to reject.
  std::string_view digits = text;
  if (digits.starts_with('+') && !digits.substr(1).starts_with('-')) digits.remove_prefix(1);
  Integer value{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return ConvertFailure(kInvalidIntegerText, text);
  }
  return value;
}

// A character's digit value as TextToIntBase counts it; 36 and up for a
// character that is none.
std::uint32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A' + 10);
  return 36;
}

}  // namespace

Result<std::int32_t> TextToInteger(std::string_view text) {
  return ParseWholeInteger<std::int32_t>(text);
}

Result<std::int64_t> TextToInt64(std::string_view text) {
  return ParseWholeInteger<std::int64_t>(text);
}

Result<std::uint32_t> TextToOid(std::string_view text) {
  return ParseWholeInteger<std::uint32_t>(text);
}

Result<std::int32_t> TextToIntBase(std::string_view text, int base) {
  std::uint32_t sum = 0;
  for (char c : text) {
    const std::uint32_t digit = DigitValue(c);
    if (digit >= 36) return ConvertFailure(kInvalidIntegerText, text);
    sum = sum * static_cast<std::uint32_t>(base) + digit;
  }
  return static_cast<std::int32_t>(sum);
}

}  // namespace bwk
