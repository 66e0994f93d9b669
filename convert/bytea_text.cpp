/*
 * Turns byte value texts into raw bytes along two paths. UnescapeBytea cuts the text at a NUL,
 * then picks the hex or the escape decoder by its first two characters and returns a new vector.
 * DecodeHexByteaInto handles the hex form alone, writing into the caller's buffer through a lookup
 * table built at compile time. Both hex paths must stop at the same place for the same text.
 */
#include "convert/bytea_text.h"

#include <algorithm>

#include "convert/integer_text.h"

namespace bwk {
namespace {

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::uint8_t> DecodeHex(std::string_view digits) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  // The i + 1 bound leaves an odd last digit unread.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    int high = HexDigitValue(digits[i]);
    int low = HexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::vector<std::uint8_t> DecodeEscaped(std::string_view text, char escape) {
  std::vector<std::uint8_t> bytes;
  // No byte takes less than one character of text, so this never has to grow; shrink_to_fit later
  // gives back what the escapes left over.
  bytes.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i++];
    if (c != escape || i == text.size()) {
      bytes.push_back(static_cast<std::uint8_t>(c));
    } else if (!IsDecimalDigit(text[i])) {
      bytes.push_back(static_cast<std::uint8_t>(text[i++]));
    } else {
      // Takes up to three digits, so "\101" becomes 65 and a fourth digit would stand for itself.
      std::size_t start = i;
      while (i < text.size() && i - start < 3 && IsDecimalDigit(text[i])) ++i;
      // Decimal digits only, which TextToIntBase always reads.
      bytes.push_back(
          static_cast<std::uint8_t>(TextToIntBase(text.substr(start, i - start), 8).Value()));
    }
  }
  bytes.shrink_to_fit();
  return bytes;
}

// Each byte's value as a hex digit, or 0xFF for a byte that is none.
struct HexDigits {
  std::uint8_t value[256];
  constexpr HexDigits() : value() {
    for (int c = 0; c < 256; ++c) {
      // The -1 of a non-digit becomes 0xFF here.
      value[c] = static_cast<std::uint8_t>(HexDigitValue(static_cast<char>(c)) & 0xFF);
    }
  }
};
constexpr HexDigits kHexDigits;

}  // namespace

std::ptrdiff_t DecodeHexByteaInto(std::string_view text, char escape, std::uint8_t* out,
                                  std::size_t capacity) {
  if (text.size() < 2 || text[0] != escape || text[1] != 'x') return -1;
  // Unsigned bytes keep the table index within 0 to 255; a signed char above 0x7F would index
  // before the table.
  const auto* digits = reinterpret_cast<const unsigned char*>(text.data() + 2);
  const std::size_t pairs = std::min((text.size() - 2) / 2, capacity);
  std::size_t n = 0;
  // A NUL or any other byte that is no hex digit ends the value, as in
  // UnescapeBytea.
  for (; n < pairs; ++n) {
    const std::uint8_t high = kHexDigits.value[digits[2 * n]];
    const std::uint8_t low = kHexDigits.value[digits[2 * n + 1]];
    // Two valid digits never set a bit above the low four, while 0xFF from either one does, so one
    // comparison checks both.
    if ((high | low) > 0x0F) break;
    out[n] = static_cast<std::uint8_t>(high << 4 | low);
  }
  // 0 means a hex form with nothing decoded, unlike -1. A full buffer does not tell whether more
  // bytes followed.
  return static_cast<std::ptrdiff_t>(n);
}

std::vector<std::uint8_t> UnescapeBytea(std::string_view text, char escape) {
  text = text.substr(0, text.find('\0'));
  if (text.size() >= 2 && text[0] == escape && text[1] == 'x') return DecodeHex(text.substr(2));
  return DecodeEscaped(text, escape);
}

}  // namespace bwk
