/*
 * Checks how server type names become dbExpress field types and how the resulting list is
 * searched. AppendTypeMapping adds at most one entry per call, and FindTypeMapping later looks an
 * entry up by its Oid, which relies on the entries having been appended in ascending order.
 */
#include "session/type_catalogue.h"

#include <gtest/gtest.h>

#include "dbxpress.h"

namespace bwk {
namespace {

// Names match by case, so "Bool" counts as unlisted although "bool" is listed.
TEST(TypeCatalogue, MapsNamesArraysAndUnlistedTypes) {
  struct Case {
    const char* name;
    // Turns "text" from a plain string into a memo blob.
    bool textAsMemo;
    // Decides the fate of a type with no mapping of its own: "int2vector" becomes a string when
    // set and is left out otherwise.
    bool keepUnlisted;
    bool stored;
    std::uint16_t logical;
    std::uint16_t sub;
    bool isArray;
  } cases[] = {
      // Arrays, bit strings, intervals and timetz are strings carrying the
      // server's text, kept as unlisted types are.
      {"_int4", false, true, true, fldZSTRING, 0, true},
      {"_int4", false, false, false, 0, 0, true},
      {"_bpchar", false, true, true, fldZSTRING, 0, true},
      {"_text", false, true, true, fldZSTRING, 0, true},
      {"_bytea", false, true, true, fldZSTRING, 0, true},
      {"_date", false, true, true, fldZSTRING, 0, true},
      {"bit", false, true, true, fldZSTRING, 0, false},
      {"bit", false, false, false, 0, 0, false},
      {"varbit", false, true, true, fldZSTRING, 0, false},
      {"interval", false, true, true, fldZSTRING, 0, false},
      {"reltime", false, true, true, fldZSTRING, 0, false},
      {"tinterval", false, true, true, fldZSTRING, 0, false},
      {"timetz", false, true, true, fldZSTRING, 0, false},
      {"abstime", false, false, true, fldDATETIME, 0, false},
      {"bool", false, false, true, fldBOOL, 0, false},
      {"bytea", false, false, true, fldVARBYTES, 0, false},
      {"text", true, false, true, fldBLOB, fldstMEMO, false},
      {"text", false, false, true, fldZSTRING, 0, false},
      {"decimal", false, false, true, fldFLOAT, 0, false},
      {"numeric", false, false, true, fldBCD, 0, false},
      {"timestamptz", false, false, true, fldDATETIME, 0, false},
      {"time", false, false, true, fldTIME, 0, false},
      {"lo", false, false, true, fldBLOB, fldstLARGEOBJECT, false},
      {"money", false, false, true, fldFLOAT, fldstMONEY, false},
      {"oid", false, false, true, fldINT32, 0, false},
      {"int2vector", false, false, false, 0, 0, false},
      {"int2vector", false, true, true, fldZSTRING, 0, false},
      {"Bool", false, false, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    TBWKTypeMappings mappings;
    // Leaving a type out is still a success, so only the list's size tells the two apart. The Oid
    // is above the signed 32-bit range and must be read as unsigned.
    ASSERT_TRUE(
        AppendTypeMapping(mappings, "4000000000", c.name, c.textAsMemo, c.keepUnlisted).Ok());
    SCOPED_TRACE(c.name);
    ASSERT_EQ(mappings.size(), c.stored ? 1u : 0u);
    // There is no entry to read when the type was left out.
    if (!c.stored) continue;
    EXPECT_EQ(mappings[0].Oid, 4000000000u);
    EXPECT_EQ(mappings[0].TypeName, c.name);
    EXPECT_EQ(mappings[0].LogicalType, c.logical);
    EXPECT_EQ(mappings[0].SubType, c.sub);
    EXPECT_EQ(mappings[0].IsArray, c.isArray);
  }
}

// The Oid must be a number to its end: "12x" is not read as 12, and the list stays as it was.
TEST(TypeCatalogue, MalformedOidFailsAndAppendsNothing) {
  TBWKTypeMappings mappings;
  const Status appended = AppendTypeMapping(mappings, "12x", "int4", false, false);
  ASSERT_FALSE(appended.Ok());
  EXPECT_EQ(appended.Message(), "'12x' is not a valid integer value");
  EXPECT_TRUE(mappings.empty());
}

TEST(TypeCatalogue, FindsByBinarySearch) {
  TBWKTypeMappings mappings;
  // Ascending, as the search needs. The last Oid would be negative as a signed number and sort
  // before the others.
  for (const char* oid : {"16", "20", "23", "3000000000"}) {
    ASSERT_TRUE(AppendTypeMapping(mappings, oid, "int4", false, false).Ok());
  }
  for (Oid oid : {16u, 20u, 23u, 3000000000u}) {
    const TBWKTypeMapping* found = FindTypeMapping(oid, mappings);
    ASSERT_NE(found, nullptr) << oid;
    EXPECT_EQ(found->Oid, oid);
  }
  // Misses below the first entry, between two entries and above the last one.
  for (Oid oid : {0u, 17u, 24u, 4000000000u}) {
    EXPECT_EQ(FindTypeMapping(oid, mappings), nullptr) << oid;
  }
  EXPECT_EQ(FindTypeMapping(16, TBWKTypeMappings{}), nullptr);
}

}  // namespace
}  // namespace bwk
