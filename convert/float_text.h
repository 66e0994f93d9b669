// Floating-point value texts: the server's float4, float8 and money output.
// The server always writes "." as the decimal point, so the texts are read
// the same way under every process locale.
#ifndef BWK_CONVERT_FLOAT_TEXT_H
#define BWK_CONVERT_FLOAT_TEXT_H

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "common/status.h"

namespace bwk {

// Reads a decimal number with an optional "-", digits, an optional "."
// fraction and an optional exponent ("1.5e+20"), or one of the server's
// special texts NaN, Infinity and -Infinity. Nothing may surround it. A text
// that does not convert, or whose value is out of the double range, fails
// with "'text' is not a valid floating point value".
Result<double> TextToDouble(std::string_view text);

// The numbers TextToDouble reads, without the special texts and without a
// failure's text: false for anything else, leaving `value` as it was. The
// getter's fast path, inline as it runs for every value of a column.
inline bool TryTextToDouble(std::string_view text, double& value) {
  // from_chars reads "inf" and "nan" in any case too; only the server's
  // spellings of the special values are accepted (by TextToDouble), so a
  // number must start with a digit or a point, after its sign.
  const char* const end = text.data() + text.size();
  const char* first = text.data() + (!text.empty() && text.front() == '-');
  if (first == end || !((*first >= '0' && *first <= '9') || *first == '.')) return false;
  double read;
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  if (error != std::errc() || stop != end) return false;
  value = read;
  return true;
}

// Reads a money amount as the server prints it under the C monetary locale:
// an optional "-", a "$", digits grouped by "," and a "." fraction
// ("$1,234.50", "-$3.00"). The accounting form "($3.00)" is read as negative,
// and a plain number as TextToDouble reads it. Anything else fails as
// TextToDouble does.
Result<double> MoneyTextToDouble(std::string_view text);

// The shortest text that TextToDouble (and the server) reads back as the
// same double: "0.1", "1e+20", "-0"; NaN, Infinity and -Infinity in the
// server's spelling.
std::string DoubleToText(double value);

}  // namespace bwk

#endif  // BWK_CONVERT_FLOAT_TEXT_H
