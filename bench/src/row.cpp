/*
 * Reduces each row or catalogue text to a 64-bit hash, which Fold adds to the digest's running
 * sum. Add chains the fields through Mix in a fixed order, so values swapped between columns
 * change the hash, while rows may arrive in any order.
 */
#include "bench/src/row.h"

#include <bit>
#include <cstring>
#include <functional>

#include "bench/src/decimal.h"

namespace bwk::bench {
namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

std::uint64_t HashText(const char* text) {
  return std::hash<std::string_view>{}(std::string_view(text, std::strlen(text)));
}

std::uint64_t HashStamp(const TSQLTimeStamp& t) {
  std::uint64_t h = Mix(0, static_cast<std::uint64_t>(t.Year));
  for (std::uint64_t v : {t.Month, t.Day, t.Hour, t.Minute, t.Second}) h = Mix(h, v);
  return Mix(h, t.Fractions);
}

}  // namespace

void Digest::Add(const Row& row) {
  ScaledDecimal price = BcdToScaled(row.price);
  // Through the unsigned type of the same width, so that -1 enters as 0xFFFFFFFF without sign
  // extension.
  std::uint64_t h = Mix(0, static_cast<std::uint32_t>(row.id));
  h = Mix(h, static_cast<std::uint32_t>(row.qty));
  h = Mix(h, static_cast<std::uint64_t>(row.big));
  h = Mix(h, static_cast<std::uint64_t>(price.unscaled));
  h = Mix(h, static_cast<std::uint64_t>(price.places));
  h = Mix(h, std::bit_cast<std::uint64_t>(row.score));
  h = Mix(h, HashStamp(row.created));
  h = Mix(h, HashText(row.name));
  // A fixed marker keeps a null note apart from an empty one.
  h = Mix(h, row.noteIsNull ? 0x6E756C6Cull : HashText(row.note));
  Fold(h);
}

void Digest::AddText(std::string_view text) {
  Fold(Mix(0, std::hash<std::string_view>{}(text)));
}

void Digest::Fold(std::uint64_t hash) {
  // Unsigned addition wraps by definition, and a duplicate row still changes the sum, where an
  // exclusive or would cancel it.
  sum_ += hash;
  ++count_;
}

}  // namespace bwk::bench
