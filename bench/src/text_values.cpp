/*
 * Parses the server's value texts strictly: a text is either taken whole or refused through
 * Reject, which throws with the text in its message. Numbers go through std::from_chars;
 * timestamps are read at fixed positions by Separators, Digits and Milliseconds, which report
 * trouble as false or -1 and leave the throwing to ParseTimeStamp.
 */
#include "bench/src/text_values.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bwk::bench {
namespace {

[[noreturn]] void Reject(const char* what, std::string_view text) {
  throw std::runtime_error(std::string("not ") + what + ": '" + std::string(text) + "'");
}

template <class T>
T ParseWhole(std::string_view text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" shows up as `stop` short of
  // `end`. A value out of range, such as 2147483648 for 32 bits, comes back in `error`.
  if (error != std::errc() || stop != end) Reject(what, text);
  return value;
}

// A run of `width` digits at `at`; -1 when one of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    // A character below '0' wraps to a huge unsigned number, so the one test against 9 catches
    // both sides. The caller must make sure that at + width lies within the text.
    const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int>(digit);
  }
  return value;
}

bool Separators(std::string_view t) {
  // Reads up to index 16, so the length has to be checked first.
  return t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':';
}

// Fraction digits after "SS" as whole milliseconds; -1 for a bad fraction.
int Milliseconds(std::string_view fraction) {
  if (fraction.empty()) return 0;
  // At most seven characters: the point and six digits. A point alone is refused.
  if (fraction[0] != '.' || fraction.size() < 2 || fraction.size() > 7) return -1;
  int ms = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    // Missing places count as zero, so ".5" gives 500 and ".123456" gives 123.
    const int digit = i < fraction.size() ? Digits(fraction, i, 1) : 0;
    if (digit < 0) return -1;
    ms = ms * 10 + digit;
  }
  // The digits past the third do not count, but they are still checked: ".123x" is refused.
  return Digits(fraction, 1, fraction.size() - 1) < 0 ? -1 : ms;
}

}  // namespace

std::int32_t ParseInt32(std::string_view text) {
  return ParseWhole<std::int32_t>(text, "a 32-bit integer");
}

std::int64_t ParseInt64(std::string_view text) {
  return ParseWhole<std::int64_t>(text, "a 64-bit integer");
}

double ParseDouble(std::string_view text) {
  return ParseWhole<double>(text, "a double");
}

TSQLTimeStamp ParseTimeStamp(std::string_view text) {
  constexpr std::size_t kWholeSeconds = 19;  // "YYYY-MM-DD HH:MM:SS"
  // The length test comes first, since Separators and the Digits calls below index without
  // checking.
  if (text.size() < kWholeSeconds || !Separators(text)) Reject("a timestamp", text);
  const int fields[] = {Digits(text, 0, 4),
                        Digits(text, 5, 2),
                        Digits(text, 8, 2),
                        Digits(text, 11, 2),
                        Digits(text, 14, 2),
                        Digits(text, 17, 2),
                        Milliseconds(text.substr(kWholeSeconds))};
  for (int f : fields) {
    if (f < 0) Reject("a timestamp", text);
  }
  if (fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31 || fields[3] > 23 ||
      fields[4] > 59 || fields[5] > 59) {
    Reject("a timestamp", text);
  }
  // The casts lose nothing: four digits give a year of at most 9999, which fits 16 signed bits,
  // and no field is negative by now.
  return TSQLTimeStamp{static_cast<std::int16_t>(fields[0]),  static_cast<std::uint16_t>(fields[1]),
                       static_cast<std::uint16_t>(fields[2]), static_cast<std::uint16_t>(fields[3]),
                       static_cast<std::uint16_t>(fields[4]), static_cast<std::uint16_t>(fields[5]),
                       static_cast<std::uint32_t>(fields[6])};
}

void CopyText(char* out, std::size_t capacity, std::string_view text) {
  // Equal size is refused too, because the NUL needs a byte: a buffer of 161 takes at most 160.
  if (text.size() >= capacity) Reject("a text that fits its buffer", text);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

}  // namespace bwk::bench
