// One row of the bench table in the C types every client reads it into, and
// the digest that proves the three clients read the same values.
#ifndef BWK_BENCH_ROW_H
#define BWK_BENCH_ROW_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dbxpress.h"

namespace bwk::bench {

// The bench table's columns, in this order:
//   id integer, qty integer, big bigint, price numeric(12,2),
//   score double precision, created timestamp, name varchar(40), note text
// (note is null on some rows).
inline constexpr int kColumnCount = 8;
// 40 characters of up to 4 bytes (UTF-8) and the NUL: the room a host gives
// a varchar(40) column whose values it has not seen.
inline constexpr std::size_t kNameCapacity = 161;
inline constexpr std::size_t kNoteCapacity = 256;  // the loaded notes are shorter

struct Row {
  std::int32_t id = 0;
  std::int32_t qty = 0;
  std::int64_t big = 0;
  TBcd price{};
  double score = 0;
  TSQLTimeStamp created{};
  char name[kNameCapacity] = {};
  char note[kNoteCapacity] = {};
  bool noteIsNull = false;
};

// Keeps the compiler from dropping the reads that fill `value`: a value that
// nothing else looks at is still produced.
inline void Consume(const void* value) {
  asm volatile("" : : "g"(value) : "memory");
}

// An order-independent fold of what was read: two clients that read the
// same rows, in any order, end with the same value and count.
class Digest {
 public:
  void Add(const Row& row);
  // A text of a catalogue result (a table or column name).
  void AddText(std::string_view text);

  std::uint64_t Value() const { return sum_; }
  std::uint64_t Count() const { return count_; }

 private:
  void Fold(std::uint64_t hash);

  std::uint64_t sum_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace bwk::bench

#endif  // BWK_BENCH_ROW_H
