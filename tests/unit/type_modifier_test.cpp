// Type modifiers decode the same in C++ and in the SQL the column catalogue
// statement runs; the SQL side is checked against the server in the metadata
// tests, here the C++ side and the SQL texts' shape.
#include "convert/type_modifier.h"

#include <gtest/gtest.h>

#include <climits>

namespace bwk {
namespace {

TEST(TypeModifier, NumericModifiersGivePrecisionAndScale) {
  const struct {
    std::int32_t modifier;
    std::optional<std::pair<std::int32_t, std::int32_t>> expected;
  } cases[] = {
      {-1, std::nullopt},  // unconstrained numeric
      {0, std::nullopt},   // below the header: declares nothing
      {3, std::nullopt},
      {(10 << 16 | 2) + 4, std::pair{10, 2}},  // numeric(10,2)
      {(1000 << 16 | 0) + 4, std::pair{1000, 0}},
      {(5 << 16 | 5) + 4, std::pair{5, 5}},
      {4, std::pair{0, 0}},
  };
  for (const auto& c : cases) {
    auto got = DecodeNumericModifier(c.modifier);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.modifier;
    if (got) {
      EXPECT_EQ(got->precision, c.expected->first) << c.modifier;
      EXPECT_EQ(got->scale, c.expected->second) << c.modifier;
    }
  }
}

TEST(TypeModifier, LengthModifiersGiveTheDeclaredLength) {
  EXPECT_EQ(DecodeLengthModifier(-1), std::nullopt);
  EXPECT_EQ(DecodeLengthModifier(3), std::nullopt);
  EXPECT_EQ(DecodeLengthModifier(14), 10);
  EXPECT_EQ(DecodeLengthModifier(INT_MAX), INT_MAX - 4);
}

TEST(TypeModifier, OnlyCharacterAndBitTypesDeclareALength) {
  const struct {
    const char* type;
    std::int32_t modifier;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"varchar", 14, 10},
      {"bpchar", 5, 1},
      {"varchar", -1, std::nullopt},
      {"bit", 10, 10},
      {"varbit", -1, std::nullopt},
      {"interval", 0x7fff0002, std::nullopt},
      {"timestamp", 6, std::nullopt},
      {"numeric", (10 << 16 | 2) + 4, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeDeclaredLength(c.type, c.modifier), c.expected) << c.type << " " << c.modifier;
  }
}

TEST(TypeModifier, SqlDecodesTheSameWay) {
  EXPECT_EQ(NumericPrecisionSql("m"), "(case when (m >= 4) then (m - 4) >> 16 else 0 end)");
  EXPECT_EQ(NumericScaleSql("m"), "(case when (m >= 4) then (m - 4) & 65535 else 0 end)");
  EXPECT_EQ(LengthModifierSql("m"), "(case when (m >= 4) then (m - 4) else 0 end)");
}

}  // namespace
}  // namespace bwk
