// The catalogue statements as texts: where the host's texts land, what the
// mask filter and the name patterns become, and how names are lowercased.
#include "session/metadata_statements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bwk {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Switches the calling thread's locale for one scope.
#ifdef _WIN32
// The C runtime of Windows switches a thread's own locale with setlocale
// once the thread has one of its own.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name)
      : mode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)),
        previous_(setlocale(LC_ALL, nullptr)),
        ok_(setlocale(LC_ALL, name) != nullptr) {}
  ~ScopedLocale() {
    setlocale(LC_ALL, previous_.c_str());
    _configthreadlocale(mode_);
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  int mode_;
  std::string previous_;
  bool ok_;
};
#else
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : locale_(newlocale(LC_ALL_MASK, name, nullptr)) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~ScopedLocale() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};
#endif

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

struct PatternCase {
  const char* name;
  bool lowerCase;
  std::string expected;
};

TEST(NamePattern, NullMeansEveryNameAndEmptyStaysEmpty) {
  const PatternCase cases[] = {
      {nullptr, true, "%%"},
      {nullptr, false, "%%"},
      {"", true, ""},
      {"", false, ""},
      {"MixedCase_%", true, "mixedcase_%"},
      {"MixedCase_%", false, "MixedCase_%"},
      {"it's\\", true, "it's\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamePattern(c.name, c.lowerCase), c.expected)
        << (c.name ? c.name : "null") << " lower=" << c.lowerCase;
  }
}

TEST(LowerCase, InTheCLocaleOnlyAsciiLettersChange) {
  ScopedLocale c("C");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(LowerCase("ABC_xyz 09"), "abc_xyz 09");
  // U+00C4 in UTF-8 and 0xC4 alone (Latin-1) both stay as they are.
  EXPECT_EQ(LowerCase("\xC3\x84PFEL"), "\xC3\x84pfel");
  EXPECT_EQ(LowerCase("\xC4PFEL"), "\xC4pfel");
}

TEST(LowerCase, InAUtf8LocaleEveryLetterChangesAndBadBytesAreKept) {
  ScopedLocale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale on this machine";
  EXPECT_EQ(LowerCase("\xC3\x84PFEL \xD0\x9C\xD0\x98\xD0\xA0"),  // ÄPFEL МИР
            "\xC3\xA4pfel \xD0\xBC\xD0\xB8\xD1\x80");
  // A lone Latin-1 byte is not UTF-8: kept, and the letters after it still
  // lowercase; a sequence cut at the end is kept too.
  EXPECT_EQ(LowerCase("\xC4PFEL"), "\xC4pfel");
  EXPECT_EQ(LowerCase("AB\xC3"), "ab\xC3");
  // An embedded NUL does not end the text.
  EXPECT_EQ(LowerCase(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(MaskFilter, IsEmptyForNoMaskAndNamesTheMaskInDecimal) {
  EXPECT_EQ(MaskFilter("TABLE_TYPE", 0), "");
  EXPECT_EQ(MaskFilter("TABLE_TYPE", 6), " where ((TABLE_TYPE & 6) > 0)");
  EXPECT_EQ(MaskFilter("INDEX_TYPE", 0xFFFFFFFFu), " where ((INDEX_TYPE & 4294967295) > 0)");
}

TEST(ObjectListStatement, CarriesTheDatabaseNameInEveryListButSynonyms) {
  for (std::int32_t type = kObjectDatabases; type <= kObjectUserTypes; ++type) {
    const std::string sql = ObjectListStatement(type, "d''b");
    ASSERT_FALSE(sql.empty()) << type;
    EXPECT_THAT(sql, HasSubstr("as OBJECT_NAME")) << type;
    EXPECT_EQ(Count(sql, "'d''b' as CATALOG_NAME"), type == kObjectSynonyms ? 0u : 1u) << type;
  }
}

TEST(ObjectListStatement, IsEmptyForAnUnknownType) {
  EXPECT_EQ(ObjectListStatement(9, "db"), "");
  EXPECT_EQ(ObjectListStatement(-1, "db"), "");
}

// Each request puts its texts in the places given, in this order, and ends
// with the filter after "as Q1".
struct RequestCase {
  const char* name;
  std::function<std::string(const std::vector<std::string>&, const std::string&)> build;
  std::vector<std::string> expectedPlaces;  // where the texts land
};

TEST(PatternStatements, PutEachTextInItsPlaceAndEndWithTheFilter) {
  const std::string filter = " where ((X & 1) > 0)";
  const RequestCase cases[] = {
      {"tables",
       [](auto& t, auto& f) { return TablesStatement(t[0], t[1], f); },
       {"'<0>'::varchar as CATALOG_NAME", "and <1> order by"}},
      {"procedures",
       [](auto& t, auto& f) { return ProceduresStatement(t[0], t[1], f); },
       {"'<0>' as CATALOG_NAME", "where <1> order by"}},
      {"columns",
       [](auto& t, auto& f) { return ColumnsStatement(t[0], t[1], t[2], f); },
       {"'<0>' as CATALOG_NAME", "and <1> and", "attname operator(pg_catalog.~~) <2>"}},
      {"indices",
       [](auto& t, auto& f) { return IndicesStatement(t[0], t[1], f); },
       {"'<0>'::varchar as CATALOG_NAME", "and <1> order by"}},
  };
  const std::vector<std::string> texts = {"<0>", "<1>", "<2>"};
  for (const auto& c : cases) {
    const std::string sql = c.build(texts, filter);
    std::size_t last = 0;
    for (const auto& place : c.expectedPlaces) {
      const std::size_t at = sql.find(place);
      ASSERT_NE(at, std::string::npos) << c.name << ": " << place;
      EXPECT_GT(at, last) << c.name << ": " << place;
      last = at;
    }
    EXPECT_THAT(sql, EndsWith(" as Q1" + filter + ";")) << c.name;
    EXPECT_THAT(c.build(texts, ""), EndsWith(" as Q1;")) << c.name;
  }
}

TEST(PatternStatements, KeepPercentSignsOfPatternsAsSent) {
  EXPECT_THAT(ColumnsStatement("db", "true", "'%%'", ""),
              HasSubstr("attname operator(pg_catalog.~~) '%%'"));
  EXPECT_THAT(IndicesStatement("db", "C2.relname like 'a%b_'", ""),
              HasSubstr("and C2.relname like 'a%b_' order by"));
}

// Every catalogue table, view and function the statements read is named
// with its schema: a relation or function of the same name earlier in the
// user's search path cannot stand in for it.
TEST(CatalogueStatements, NameEveryCatalogueObjectWithItsSchema) {
  std::vector<std::string> statements;
  for (std::int32_t type = kObjectDatabases; type <= kObjectUserTypes; ++type) {
    statements.push_back(ObjectListStatement(type, "db"));
  }
  statements.push_back(TablesStatement("db", "true", ""));
  statements.push_back(ProceduresStatement("db", "true", ""));
  statements.push_back(ColumnsStatement("db", "true", "'%'", ""));
  statements.push_back(IndicesStatement("db", "true", ""));
  const char* objects[] = {"pg_class",    "pg_namespace",     "pg_type",      "pg_proc",
                           "pg_user",     "pg_roles",         "pg_group",     "pg_database",
                           "pg_index",    "pg_attribute",     "pg_attrdef",   "pg_get_expr(",
                           "row_number(", "generate_series(", "array_upper(", "lower("};
  for (const auto& sql : statements) {
    for (const char* object : objects) {
      for (auto at = sql.find(object); at != std::string::npos; at = sql.find(object, at + 1)) {
        EXPECT_TRUE(at >= 11 && sql.compare(at - 11, 11, "pg_catalog.") == 0)
            << object << " in " << sql;
      }
    }
  }
}

}  // namespace
}  // namespace bwk
