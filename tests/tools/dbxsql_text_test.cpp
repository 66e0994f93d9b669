// dbxsql's pure text functions: the server names it accepts and what it hands
// the driver for them, the catalogue commands' patterns and kinds, the
// screen width of a value, and values cut to a terminal's width.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "dbxpress.h"
#include "tools/dbxsql/catalogue_view.h"
#include "tools/dbxsql/completion_place.h"
#include "tools/dbxsql/display_width.h"
#include "tools/dbxsql/result_format.h"
#include "tools/dbxsql/server_name_form.h"

namespace bwk::dbxsql {
namespace {

TEST(DriverServerName, FormsAndRefusals) {
  struct Case {
    const char* given;
    std::optional<std::string> driver;  // none: refused
  };
  // The brackets of an IPv6 address are dropped but the colon before the port stays, even with no
  // port: [::1]/shop becomes ::1:/shop. A bare word is taken as a database, whereas an address
  // with a port or brackets and no "/DATABASE" is refused. In the last two cases the only "/"
  // stands after the "?", so it does not supply the database.
  const Case cases[] = {
      {"db.example.org:5433/shop", "db.example.org:5433/shop"},
      {"localhost/shop", "localhost/shop"},
      {"shop", "shop"},
      {"h1,h2:5432,5433/shop", "h1,h2:5432,5433/shop"},
      {"[::1]:5432/shop", "::1:5432/shop"},
      {"[::1]/shop", "::1:/shop"},
      {"[fe80::1%eth0]:5432/db", "fe80::1%eth0:5432/db"},
      {"127.0.0.1:5432", std::nullopt},
      {"localhost:5432", std::nullopt},
      {"h1,h2:5432,5433", std::nullopt},
      {"[::1]:5432", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1/db", std::nullopt},
      {"[::1]x/db", std::nullopt},
      // The keyword part, from the first "?", goes to the driver as it is;
      // a "/" in it does not end the address.
      {"[::1]:5432/shop?sslmode=verify-full&sslrootcert=/etc/ca.pem",
       "::1:5432/shop?sslmode=verify-full&sslrootcert=/etc/ca.pem"},
      {"shop?sslrootcert=C:\\certs/ca.pem", "shop?sslrootcert=C:\\certs/ca.pem"},
      {"h/sales%3Fold?", "h/sales%3Fold?"},
      {"127.0.0.1:5432?sslrootcert=/x", std::nullopt},
      {"[::1]?sslrootcert=/db", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    // A refusal comes back as an empty optional, which compares equal to the nullopt of the case.
    EXPECT_EQ(DriverServerName(c.given, error), c.driver) << c.given;
    // A refusal must also tell the user the form that is expected, not just fail.
    if (!c.driver) {
      EXPECT_NE(error.find("HOST:PORT/DATABASE"), std::string::npos) << error;
    }
  }
}

TEST(ServerAddressText, WhatNamesTheServer) {
  // The keyword part has to be set aside before the database is cut off, or the slashes in
  // /etc/ca.pem would count as part of the address. A name without an address stands for
  // localhost. In a socket directory the last "/" divides, so /var/run/postgresql/db gives
  // /var/run/postgresql.
  EXPECT_EQ(ServerAddressText("h:5432/db"), "h:5432");
  EXPECT_EQ(ServerAddressText("h1,h2:5432/db?sslrootcert=/etc/ca.pem"), "h1,h2:5432");
  EXPECT_EQ(ServerAddressText("db?sslrootcert=/etc/ca.pem"), "localhost");
  EXPECT_EQ(ServerAddressText("db"), "localhost");
  EXPECT_EQ(ServerAddressText("/var/run/postgresql/db"), "/var/run/postgresql");
}

TEST(ParsePattern, SchemaAndNameLowercased) {
  // A null pattern means no filter: both parts stay unset, which differs from a part that is
  // present and empty.
  EXPECT_FALSE(ParsePattern(nullptr).name);
  EXPECT_FALSE(ParsePattern(nullptr).schema);
  const ObjectPattern plain = ParsePattern("Parts%");
  EXPECT_FALSE(plain.schema);
  EXPECT_EQ(plain.name, "parts%");
  const ObjectPattern qualified = ParsePattern("S2.T2");
  EXPECT_EQ(qualified.schema, "s2");
  EXPECT_EQ(qualified.name, "t2");
  // The first dot is escaped and does not split, so the second one does. The backslash stays in
  // the schema, because LikeMatch reads the escape later.
  const ObjectPattern escaped = ParsePattern("a\\.b.c");
  EXPECT_EQ(escaped.schema, "a\\.b");
  EXPECT_EQ(escaped.name, "c");
  // A trailing dot gives a name that is present but empty, not an unset one.
  EXPECT_EQ(ParsePattern("s.").name, "");
}

TEST(LikeMatch, PercentUnderscoreAndEscape) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // The pattern has to cover the whole text: "s_" needs exactly one character after the s, so both
  // "s" and "s22" fail. In "a%b%c" the two "%" take "xx" and "yy", and the text must still end in
  // c. Case counts here, which is why ParsePattern lowercases what the user typed.
  const Case cases[] = {
      {"%", "", true},
      {"%", "anything", true},
      {"s_", "s2", true},
      {"s_", "s", false},
      {"s_", "s22", false},
      {"%2", "s2", true},
      {"a%b%c", "axxbyyc", true},
      {"a%b%c", "axxbyy", false},
      {"a\\_b", "a_b", true},
      {"a\\_b", "axb", false},
      {"S2", "s2", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LikeMatch(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(CatalogueView, SystemSchemasAndKinds) {
  for (const char* schema : {"pg_catalog", "information_schema", "pg_toast", "pg_toast_temp_3"}) {
    EXPECT_TRUE(IsSystemSchema(schema)) << schema;
  }
  // Neither the prefix "pg_" nor the word "catalog" is enough to make a schema a system one:
  // pg_temp_3 holds a session's temporary tables and counts as a user's.
  for (const char* schema : {"public", "s2", "pg_temp_3", "catalog"}) {
    EXPECT_FALSE(IsSystemSchema(schema)) << schema;
  }
  // The kinds are bit flags that may be combined, so the system bit adds a word in front of the
  // kind and does not replace it.
  EXPECT_EQ(TableKind(tblTable), "table");
  EXPECT_EQ(TableKind(tblView | tblSystem), "system view");
  EXPECT_EQ(ProcedureKind(procFunction | procSystem), "system function");
  // A primary key carries the unique bit as well, so the primary bit has to be tested first.
  EXPECT_EQ(IndexKind(idxPrimary | idxUnique), "primary key");
  EXPECT_EQ(IndexKind(idxUnique), "unique");
  EXPECT_EQ(IndexKind(idxNonUnique), "index");
  EXPECT_EQ(ColumnFlags(colAutoIncrement | colDefault), "autoinc,default");
  EXPECT_EQ(ColumnFlags(maskAny), "");
}

// Widths under the locale the tool takes from its environment.
class DisplayWidthTest : public ::testing::Test {
 protected:
  // setlocale changes the whole process, so the locale is put back for the tests that follow.
  // TearDown also runs after a skipped or failed body.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(DisplayWidthTest, WideAndCombiningCharactersInUtf8) {
  // setlocale returns null and changes nothing when the system lacks the locale; the widths below
  // would then be measured under the wrong one.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  // Seven characters of source escape make one letter of two bytes: the text has 6 bytes and 5
  // columns.
  EXPECT_EQ(DisplayWidth("h\u00e9llo"), 5u);
  EXPECT_EQ(DisplayWidth("\u6f22\u5b57"), 4u);  // two CJK ideographs
  EXPECT_EQ(DisplayWidth("\U0001F600"), 2u);    // an emoji
  EXPECT_EQ(DisplayWidth("e\u0301"), 1u);       // e and a combining accent
  // The literal is split because a hex escape takes every hex digit after it, so "\xffb" would be
  // one escape. The stray byte counts one column: 1 + 1 + 1 = 3.
  EXPECT_EQ(DisplayWidth(std::string("a\xff"
                                     "b")),
            3u);  // a byte that is no character
}

// Text of ASCII alone is measured without the locale: a column a byte,
// control characters included, as the locale's own count gives.
TEST_F(DisplayWidthTest, AsciiTakesAColumnAByte) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    if (!std::setlocale(LC_CTYPE, locale)) continue;
    SCOPED_TRACE(locale);
    EXPECT_EQ(DisplayWidth(""), 0u);
    // The length is given because the text holds a NUL, at which a plain C string would end after
    // five characters and the control byte 7F.
    EXPECT_EQ(DisplayWidth(std::string("a\tb\x01\x7f\0c", 7)), 7u);
    // FittingBytes takes a limit in columns and answers in bytes, so its result can be used to cut
    // the string directly.
    EXPECT_EQ(FittingBytes("abcdef", 4), 4u);
    EXPECT_EQ(FittingBytes("abc", 4), 3u);
    EXPECT_EQ(FittingBytes("ab\u00e9cd", 3), 4u);  // the accent is one column of two bytes
  }
}

// The C locale knows no multi-byte characters, yet the two bytes of the accented letter must still
// count as one column, or tables would lose their alignment.
TEST_F(DisplayWidthTest, Utf8InTheCLocaleCountsCharacters) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth("h\u00e9llo"), 5u);
}

TEST_F(DisplayWidthTest, CutsFallOnWholeCharactersWithTheMarker) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    std::string text;
    std::size_t width;
    std::string shown;
  };
  // Widths are columns, and the marker takes three of them. In 10 columns 7 are left for text, so
  // eleven letters become "abcdefg...". In 6 columns 3 are left: one ideograph takes 2 and a
  // second would need 4, so the result is only 5 columns wide. A limit of 2 still gives the whole
  // marker, which is wider than the limit.
  const Case cases[] = {
      {"abcdefghij", 10, "abcdefghij"},              // fits exactly
      {"abcdefghij", 0, "abcdefghij"},               // no limit
      {"abcdefghijk", 10, "abcdefg..."},             // one too wide
      {"\u6f22\u5b57\u6f22\u5b57", 6, "\u6f22..."},  // a wide character is not split
      {"h\u00e9\u00e9\u00e9\u00e9llo", 6, "h\u00e9\u00e9..."},
      {"abcdef", 2, "..."},  // narrower than the marker: the marker alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
    EXPECT_EQ(CutForDisplay(c.text, c.width), c.shown);
  }
}

TEST(TablePage, WidthsFollowThePageAndOnlyTheFirstHasAHeader) {
  ResultSet page;
  page.columns = {NamedColumn("n", fldINT32), NamedColumn("word")};
  page.rows = {{TextCell("7"), TextCell("a")}, {TextCell("12345"), TextCell("abcdefghijklmnop")}};
  // Each column is as wide as its widest value on the page, plus a space on both sides: 5 + 2 = 7
  // dashes for "12345" and 16 + 2 = 18 for the word. The integer column is aligned right, and the
  // names are centred.
  EXPECT_EQ(FormatTablePage(page, true, 0),
            "   n   |       word\n"
            "-------+------------------\n"
            "     7 | a\n"
            " 12345 | abcdefghijklmnop\n");
  // A later page has no header but is still padded to its own values.
  EXPECT_EQ(FormatTablePage(page, false, 10),
            "     7 | a\n"
            " 12345 | abcdefg...\n");
  // The cut comes before the widths are taken: the word column shrinks to 10 + 2 = 12 dashes.
  // FormatTable also adds the row count, which the page form leaves to its caller.
  EXPECT_EQ(FormatTable(page, 10),
            "   n   |    word\n"
            "-------+------------\n"
            "     7 | a\n"
            " 12345 | abcdefg...\n"
            "(2 rows)\n");
}

TEST(Csv, ValuesAreNeverCut) {
  const std::string wide(5000, 'x');
  // The long value has no character that needs quotes and stays bare; the comma in the second
  // field is what gets it quoted. A row ends in CR LF.
  EXPECT_EQ(CsvRow({TextCell(wide), TextCell("a,b")}), wide + ",\"a,b\"\r\n");
}

// A value written straight into the buffer is quoted afterwards exactly as
// AppendCsvField quotes a text.
TEST(Csv, QuotingAWrittenTailAsAField) {
  for (const std::string field : {"", "plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", "\""}) {
    SCOPED_TRACE(field);
    std::string expected = "1,";
    AppendCsvField(expected, field);
    std::string written = "1," + field;
    // The 2 is the offset at which the field starts, just after "1,". The bytes before it must
    // stay as they are, or the delimiter would end up inside the quotes.
    QuoteCsvTail(written, 2);
    EXPECT_EQ(written, expected);
  }
  // The loop only shows that both ways agree. This fixes the result itself: the inner quote is
  // doubled and the field enclosed.
  std::string quoted = "1,";
  AppendCsvField(quoted, "a\"b");
  EXPECT_EQ(quoted, "1,\"a\"\"b\"");
}

TEST(FormatExpandedPage, RecordHeadersAsPsqlDrawsThem) {
  ResultSet page;
  page.columns = {NamedColumn("a"), NamedColumn("bbb"), NamedColumn("c")};
  Cell null;
  null.isNull = true;
  page.rows = {{TextCell("1"), TextCell("hello"), null}};
  // The arguments are the number of the page's first record, the cut width (0 for none) and the
  // text shown for null. The names are padded to the longest, "bbb". The widest line has 11
  // columns, less than the 13 of the header, so no dashes are added.
  EXPECT_EQ(FormatExpandedPage(page, 7, 0, "-"),
            "-[ RECORD 7 ]\n"
            "a   | 1\n"
            "bbb | hello\n"
            "c   | -\n");
  page.columns = {NamedColumn("a_long_column_name_here"), NamedColumn("b")};
  page.rows = {{TextCell("1"), TextCell("2")}};
  // The name column is 23 wide and the header text 13, so 11 dashes bring the "+" to column 25,
  // right above the "|".
  EXPECT_EQ(FormatExpandedPage(page, 1, 0),
            "-[ RECORD 1 ]-----------+--\n"
            "a_long_column_name_here | 1\n"
            "b                       | 2\n");
  page.columns = {NamedColumn("n")};
  page.rows = {{TextCell(std::string(20, 'x'))}};
  // Here the header text already runs past the "|" of a one-letter name, so no "+" is drawn. The
  // dashes just fill the line up to the widest row: 4 + 20 = 24 columns.
  EXPECT_EQ(FormatExpandedPage(page, 1, 0),
            "-[ RECORD 1 ]-----------\nn | " + std::string(20, 'x') + "\n");
}

// Where Tab completes, as psql's basic rules tell: a relation after the
// words that name one and in \d's argument, a column after "NAME." (an
// alias resolved) and in a statement that names tables, a database after
// \c, else anything.
TEST(CompletionPlace, WhatMayStandAtTheCursor) {
  using Kind = CompletionPlace::Kind;
  // `typed` is the line up to the cursor and ends with `word`, the part to complete; `rest` is
  // what follows the cursor.
  struct Case {
    const char* typed;
    const char* word;
    const char* rest;
    Kind kind;
    std::vector<std::string> tables;
    const char* qualifier;
  };
  // Tables may be named after the cursor, as with "select c.", whose alias is found in `rest`.
  // Unquoted names are lowercased (Orders gives orders) while "Big" keeps its case. The qualifier
  // is kept as typed, with its quotes and dot. A "from" inside a string literal names no table, so
  // that case stays kAny.
  const Case cases[] = {
      {"sel", "sel", "", Kind::kAny, {}, ""},
      {"select * from cu", "cu", "", Kind::kRelation, {}, ""},
      {"SELECT * FROM a, b", "b", "", Kind::kRelation, {}, ""},
      {"select * from a join o", "o", "", Kind::kRelation, {}, ""},
      {"insert into or", "or", "", Kind::kRelation, {}, ""},
      {"update cu", "cu", "", Kind::kRelation, {}, ""},
      {"select * from Orders o where o.to", "o.to", "", Kind::kColumn, {"orders"}, "o."},
      {"select c.", "c.", " from customers as c", Kind::kColumn, {"customers"}, "c."},
      {"select \"Big\".", "\"Big\".", "", Kind::kColumn, {"Big"}, "\"Big\"."},
      {"select na", "na", " from customers", Kind::kColumn, {"customers"}, ""},
      {"select * from customers c join orders o on c.id = o.customer_id where to",
       "to",
       "",
       Kind::kColumn,
       {"customers", "orders"},
       ""},
      {"update customers set em", "em", "", Kind::kColumn, {"customers"}, ""},
      {"select 'from x' as f", "f", "", Kind::kAny, {}, ""},
      {"\\ti", "\\ti", "", Kind::kMeta, {}, ""},
      {"\\d cu", "cu", "", Kind::kRelation, {}, ""},
      {"\\dt+ ", "", "", Kind::kRelation, {}, ""},
      {"\\du b", "b", "", Kind::kAny, {}, ""},
      {"\\c sam", "sam", "", Kind::kDatabase, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CompletionPlace place = PlaceOf(c.typed, c.word, c.rest);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.tables, c.tables);
    EXPECT_EQ(place.qualifier, c.qualifier);
  }
}

}  // namespace
}  // namespace bwk::dbxsql
