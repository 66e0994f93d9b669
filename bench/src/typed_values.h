// Values in the C type of their kind, read by libpq with the hand
// conversions of hand_values.h or by the driver with the getter of the
// column's logical type, and the digest that shows two clients read the
// same: what the mixed table's and the public workloads' reads share.
#ifndef BWK_BENCH_TYPED_VALUES_H
#define BWK_BENCH_TYPED_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk::bench {

// What a column holds, which is also what its getter delivers.
enum class Kind {
  kInt16,
  kInt32,
  kDecimal,
  kText,
  kTimeStamp,
  kBoolean,
  kDouble,
  kDate,
  kTime,
  kBytes
};

inline constexpr std::size_t kTextCapacity = 512;
// A bytea of the public workloads holds 1,000 bytes.
inline constexpr std::size_t kBytesCapacity = 1024;

// One value in the C type of its kind.
struct TypedValue {
  bool null = false;
  std::int16_t int16 = 0;
  std::int32_t int32 = 0;  // int4, a date's day number, a time's milliseconds
  std::uint8_t boolean = 0;
  TBcd decimal{};
  double number = 0;
  TSQLTimeStamp stamp{};
  char text[kTextCapacity] = {};
  std::uint8_t bytes[kBytesCapacity] = {};
  std::size_t byteCount = 0;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v);
std::uint64_t HashOf(Kind kind, const TypedValue& v);

// The digest and count of rows read: an order-independent sum of each row's
// hash.
struct Tally {
  std::uint64_t sum = 0;
  std::uint64_t count = 0;
  void Add(std::uint64_t h) {
    sum += h;
    ++count;
  }
};

// The hand conversion of one text of a kind into `v`.
void ConvertText(Kind kind, std::string_view text, TypedValue& v);

// The getter of each kind, as a host calls it; `bytesLength` is a bytes
// column's described length, the count getBytes delivers.
SQLResult GetTyped(ISQLCursor* c, std::uint16_t column, Kind kind, TypedValue& v,
                   std::uint32_t bytesLength);

}  // namespace bwk::bench

#endif  // BWK_BENCH_TYPED_VALUES_H
