// Decimal value texts (the server's numeric output) as TBcd records, and
// TBcd records as text.
//
// A TBcd holds its digits packed two a byte, most significant first from
// Fraction[0]'s high nibble. Precision is the number of digits stored: the
// integer digits without leading zeros (at least one) plus the places.
// SignSpecialPlaces holds the sign in bit 7 and the places in its low six bits.
#ifndef BWK_CONVERT_BCD_TEXT_H
#define BWK_CONVERT_BCD_TEXT_H

#include <string>
#include <string_view>

#include "common/status.h"
#include "dbxpress.h"

namespace bwk {

// The most digits a TBcd holds.
inline constexpr int kMaxBcdDigits = 64;

// Reads an optional "+" or "-", at least one integer digit and, after a
// ".", at least one fraction digit. The places are the fraction digits as
// written, trailing zeros included, except that trailing zeros are dropped
// when that is what it takes to fit the value in 64 digits. Zero is never
// negative. NaN, Infinity, exponents, blanks, a value of more than 64
// significant digits and any other text fail with
// "text is not a valid BCD value".
Result<TBcd> TextToBcd(std::string_view text);

// The value as a plain decimal text: "-" for negative values, the integer
// digits (at least "0") and, when there are places, "." and the fraction
// digits. Never depends on the locale.
std::string BcdToText(const TBcd& value);

// True when the record is one TextToBcd could have made: a precision of at
// most 64, places of at most the precision, and every stored digit 0 to 9.
// BcdToText of such a record keeps every digit.
bool IsValidBcd(const TBcd& value);

}  // namespace bwk

#endif  // BWK_CONVERT_BCD_TEXT_H
