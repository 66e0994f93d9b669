// Floating-point value texts: the server's float4, float8 and money output.
// The server always writes "." as the decimal point, so the texts are read
// the same way under every process locale.
#ifndef BWK_CONVERT_FLOAT_TEXT_H
#define BWK_CONVERT_FLOAT_TEXT_H

#include <string>
#include <string_view>

namespace bwk {

// Reads a decimal number with an optional "-", digits, an optional "."
// fraction and an optional exponent ("1.5e+20"), or one of the server's
// special texts NaN, Infinity and -Infinity. Nothing may surround it. A text
// that does not convert, or whose value is out of the double range, raises
// EConvertError "'text' is not a valid floating point value".
double TextToDouble(std::string_view text);

// Reads a money amount as the server prints it under the C monetary locale:
// an optional "-", a "$", digits grouped by "," and a "." fraction
// ("$1,234.50", "-$3.00"). The accounting form "($3.00)" is read as negative,
// and a plain number as TextToDouble reads it. Anything else raises
// EConvertError as TextToDouble does.
double MoneyTextToDouble(std::string_view text);

// The shortest text that TextToDouble (and the server) reads back as the
// same double: "0.1", "1e+20", "-0"; NaN, Infinity and -Infinity in the
// server's spelling.
std::string DoubleToText(double value);

}  // namespace bwk

#endif  // BWK_CONVERT_FLOAT_TEXT_H
