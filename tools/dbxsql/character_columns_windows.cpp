#include <cstddef>

#include "tools/dbxsql/character_columns.h"

namespace bwk::dbxsql {
namespace {

struct Range {
  wchar_t first, last;
};

// The combining marks of the Basic Multilingual Plane that the 8-bit code
// pages and the common Asian ones can hold (Windows's wchar_t is UTF-16, so
// nothing beyond that plane arrives as one character).
constexpr Range kCombining[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},
                                {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0E31, 0x0E31},
                                {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x200B, 0x200F},
                                {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};

// The wide (two-column) characters of East Asian scripts.
constexpr Range kWide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                           {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                           {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};

template <std::size_t N>
bool In(const Range (&ranges)[N], wchar_t c) {
  for (const Range& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

}  // namespace

int CharacterColumns(wchar_t c) {
  if (c == 0) return 0;
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return -1;
  if (In(kCombining, c)) return 0;
  if (In(kWide, c)) return 2;
  return 1;
}

}  // namespace bwk::dbxsql
