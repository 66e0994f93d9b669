// Decimals in the platform's TBcd record: the common C type every client
// delivers a numeric value in, and the whole numbers the driver delivers a
// bigint in.
#ifndef BWK_BENCH_DECIMAL_H
#define BWK_BENCH_DECIMAL_H

#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk::bench {

// The server's text of a numeric ("-12.50") as a TBcd: digits two a byte from
// the most significant, integer digits without leading zeros (at least one),
// places = the fraction digits, sign in bit 7. Throws std::runtime_error for
// anything else or more than 64 digits.
TBcd ParseDecimal(std::string_view text);

struct ScaledDecimal {
  std::int64_t unscaled = 0;  // 1250 for 12.50
  int places = 0;             // 2 for 12.50
};

// The value of a TBcd. Throws std::runtime_error when the unscaled value does
// not fit 64 bits.
ScaledDecimal BcdToScaled(const TBcd& value);

// The whole number in a TBcd without places, as the driver delivers bigint
// values. Throws std::runtime_error for places or a value beyond 64 bits.
std::int64_t BcdToInt64(const TBcd& value);

}  // namespace bwk::bench

#endif  // BWK_BENCH_DECIMAL_H
