// Every type a table column can have on the server the suite runs against,
// as its own catalogue lists it: the base, range and multirange types of
// pg_catalog, each also through a domain over it and as an array of it. Each
// gets a table of its edge values (minimum, maximum, zero, negative, the
// longest text, the special values, null), read through the getter its
// column's logical type calls for and compared with the server's own text
// for the same rows, under the rules of type_reading_rules.h. A type the
// table below does not know, as a later release adds them, fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/integration/type_reading_rules.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

// One edge value as an SQL expression, cast to the column type when stored;
// `since` is the first server release that accepts it.
struct Edge {
  // Kept as SQL with its own quotes, because it is pasted into statements: one edge is a quoted
  // text, another a call such as repeat('y', 20000) that the server computes. It is evaluated
  // again for the plain column, the domain column and the arrays, so it has to give the same value
  // each time.
  const char* sql;
  // Compared with the major release: 14 skips the value on release 13 and stores it from 14 on.
  // Left at 0, it lets the value through on every server.
  int since = 0;
};

// Rows are looked up by type name, so a name may appear only once. A row whose type the server
// does not have is simply not used, which is why types of quite different releases can stand side
// by side.
struct TypeEdges {
  const char* type;    // pg_type.typname
  // Set where the bare type name would not give the wanted column: with char(5), 'a' is stored
  // padded to five characters. The text is also used after :: and before [], so it has to be valid
  // in a cast and as an array's element type.
  const char* column;  // the column type declared; the type itself when null
  // Expected of the plain column and of the domain column alike; an array column is expected as a
  // string with subtype 0 whatever its elements are.
  std::uint16_t logical;
  std::uint16_t subtype;
  // May be empty: the type is then still tested with nulls and, if it has an array type, with an
  // empty array.
  std::vector<Edge> values;
};

constexpr std::uint16_t kString = fldZSTRING;
// Yields 256 bytes, from 00 to ff. Below 16 to_hex gives a single digit, so without the padding 5
// and 6 would run together as 56, one byte instead of two. The order by inside the aggregate fixes
// the sequence, and the outer parentheses make the query usable as an expression.
const char* const kEveryByte =
    "(select decode(string_agg(lpad(to_hex(g), 2, '0'), '' order by g), 'hex')"
    " from generate_series(0, 255) g)";
// Four bytes repeated 5000 times make 20,000. Each group ends in a zero byte, so a reader that
// took the value for a terminated text would stop after the first three.
const char* const kMixedBytes = "decode(repeat('ff5c2700', 5000), 'hex')";

// Types whose values only the server itself makes (their input functions
// refuse every text) have no values here; their columns hold null.
const TypeEdges kTypes[] = {
    {"bool", nullptr, fldBOOL, 0, {{"true"}, {"false"}}},
    {"bpchar",
     "char(5)",
     kString,
     fldstFIXED,
     {{"''"},
      {"'a'"},
      {"'abcde'"},
      {"' x  '"},
      {"'\u00e9\u00e9\u20ac\U0001F600\u00fc'"},
      {"'NULL'"}}},
    {"char", "\"char\"", kString, fldstFIXED, {{"'a'"}, {"''"}, {"(-128)"}, {"(127)"}}},
    {"varchar",
     nullptr,
     kString,
     0,
     {{"''"}, {"'x'"}, {"repeat('y', 20000)"}, {R"('a,"b\c{} ')"}, {"'NULL'"}}},
    {"text",
     nullptr,
     kString,
     0,
     {{"''"}, {"'x'"}, {"repeat('\u20ac', 10000)"}, {R"('a,"b\c{} ')"}, {"E'line\\nbreak\\ttab'"}}},
    {"name", nullptr, kString, 0, {{"''"}, {"repeat('n', 63)"}, {"'Mixed Case'"}}},
    {"int2", nullptr, fldINT16, 0, {{"-32768"}, {"32767"}, {"0"}, {"-1"}}},
    {"int4", nullptr, fldINT32, 0, {{"-2147483648"}, {"2147483647"}, {"0"}, {"-1"}}},
    {"int8",
     nullptr,
     fldINT64,
     0,
     {{"-9223372036854775808"}, {"9223372036854775807"}, {"0"}, {"-1"}}},
    {"oid", nullptr, fldINT32, 0, {{"0"}, {"2147483647"}, {"2147483648"}, {"4294967295"}}},
    {"float4",
     nullptr,
     fldFLOAT,
     0,
     {{"'-3.4028235e+38'"},
      {"'3.4028235e+38'"},
      {"'1.17549435e-38'"},
      {"'-1e-45'"},
      {"'-0'"},
      {"'0'"},
      {"'0.1'"},
      {"'NaN'"},
      {"'Infinity'"},
      {"'-Infinity'"}}},
    {"float8",
     nullptr,
     fldFLOAT,
     0,
     {{"'-1.7976931348623157e+308'"},
      {"'1.7976931348623157e+308'"},
      {"'2.2250738585072014e-308'"},
      {"'-4.9406564584124654e-324'"},
      {"'-0'"},
      {"'0'"},
      {"'0.1'"},
      {"'0.3333333333333333'"},
      {"'NaN'"},
      {"'Infinity'"},
      {"'-Infinity'"}}},
    {"numeric",
     nullptr,
     fldBCD,
     0,
     {{"0"},
      {"'-0.000'"},
      {"'123.450'"},
      {"'-0.00000000000000000001'"},
      {"repeat('9', 62) || '.99'"},
      {"'-' || repeat('9', 64)"},
      {"'1' || repeat('0', 64)"},
      {"'1.' || repeat('0', 70)"},
      {"'0.' || repeat('0', 70) || '1'"},
      {"'1e1000'"},
      {"'NaN'"},
      {"'Infinity'", 14},
      {"'-Infinity'", 14}}},
    {"money",
     nullptr,
     fldFLOAT,
     fldstMONEY,
     {{"'-92233720368547758.08'"},
      {"'92233720368547758.07'"},
      {"0"},
      {"'-1.5'"},
      {"'1234567.89'"}}},
    {"date",
     nullptr,
     fldDATE,
     0,
     {{"'4714-11-24 BC'"},
      {"'5874897-12-31'"},
      {"'0001-01-01'"},
      {"'0001-12-31 BC'"},
      {"'0001-02-29 BC'"},
      {"'0044-03-15 BC'"},
      {"'1899-12-30'"},
      {"'2000-02-29'"},
      {"'9999-12-31'"},
      {"'10000-01-01'"},
      {"'32767-12-31'"},
      {"'32768-01-01'"},
      {"'infinity'"},
      {"'-infinity'"}}},
    {"time",
     nullptr,
     fldTIME,
     0,
     {{"'00:00:00'"},
      {"'23:59:59.999999'"},
      {"'24:00:00'"},
      {"'12:30:45.5'"},
      {"'00:00:00.000001'"}}},
    {"timetz",
     nullptr,
     kString,
     0,
     {{"'00:00:00+15:59'"},
      {"'24:00:00-15:59'"},
      {"'08:08:00-04'"},
      {"'08:08:00-07'"},
      {"'23:59:59.999999+05:30'"}}},
    {"timestamp",
     nullptr,
     fldDATETIME,
     0,
     {{"'4714-11-24 00:00:00 BC'"},
      {"'294276-12-31 23:59:59.999999'"},
      {"'0044-03-15 12:34:56.789 BC'"},
      {"'0001-01-01 00:00:00'"},
      {"'1899-12-30 00:00:00'"},
      {"'2000-02-29 23:59:59.999999'"},
      {"'9999-12-31 23:59:59'"},
      {"'12345-06-07 08:09:10.5'"},
      {"'32767-12-31 23:59:59.999999'"},
      {"'32768-01-01 00:00:00'"},
      {"'infinity'"},
      {"'-infinity'"}}},
    {"timestamptz",
     nullptr,
     fldDATETIME,
     0,
     {{"'4714-11-24 00:00:00+00 BC'"},
      {"'294276-12-30 23:59:59.999999+00'"},
      {"'0044-03-15 10:00:00+00 BC'"},
      {"'1900-06-01 12:00:00+00'"},
      {"'2003-07-01 12:00:00+05:30'"},
      {"'12345-01-01 00:00:00+00'"},
      {"'32767-12-31 00:00:00+00'"},
      {"'infinity'"},
      {"'-infinity'"}}},
    {"interval",
     nullptr,
     kString,
     0,
     {{"'0'"},
      {"'-178000000 years'"},
      {"'178000000 years'"},
      {"'1 day 02:03:04'"},
      {"'-1 day -02:03:04.5'"},
      {"'02:03:04'"},
      {"'1 mon'"},
      {"'-1 years -2 mons -3 days -04:05:06.789012'"},
      {"'infinity'", 17},
      {"'-infinity'", 17}}},
    {"abstime",
     nullptr,
     fldDATETIME,
     0,
     {{"'2003-05-17 12:30:45+02'"}, {"'1901-12-14 00:00:00+00'"}, {"'infinity'"}, {"'-infinity'"}}},
    {"reltime", nullptr, kString, 0, {{"'0'"}, {"'1 day 02:03:04'"}, {"'-1 year'"}}},
    {"tinterval",
     nullptr,
     kString,
     0,
     {{R"('["2003-05-17 12:30:45+02" "2004-01-01 00:00:00+00"]')"}}},
    {"smgr", nullptr, kString, 0, {{"'magnetic disk'"}}},
    {"bytea",
     nullptr,
     fldVARBYTES,
     0,
     {{R"('\x')"}, {R"('\x00')"}, {R"('\xdeadbeef')"}, {kEveryByte}, {kMixedBytes}}},
    {"bit", "bit(5)", kString, 0, {{"B'00000'"}, {"B'11111'"}, {"B'10101'"}}},
    {"varbit", nullptr, kString, 0, {{"B''"}, {"B'1'"}, {"repeat('10', 500)"}}},
    {"uuid",
     nullptr,
     kString,
     0,
     {{"'00000000-0000-0000-0000-000000000000'"},
      {"'ffffffff-ffff-ffff-ffff-ffffffffffff'"},
      {"'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'"}}},
    {"json",
     nullptr,
     kString,
     0,
     {{"'{}'"},
      {"'null'"},
      {R"('{"a": [1, 2.5e10, true, null, "\u00e9"],   "b" : "x"}')"},
      {"repeat('[', 100) || repeat(']', 100)"}}},
    {"jsonb",
     nullptr,
     kString,
     0,
     {{"'{}'"},
      {"'null'"},
      {R"('{"a": [1, 2.5e10, true, null, "\u00e9"],   "b" : "x"}')"},
      {"repeat('[', 100) || repeat(']', 100)"}}},
    {"jsonpath", nullptr, kString, 0, {{"'$'"}, {"'$.a[*] ? (@ > 1)'"}, {R"('strict $."x y"')"}}},
    {"xml", nullptr, kString, 0, {{"'<a/>'"}, {R"('<a b="1">t &amp; u</a>')"}, {"''"}}},
    {"inet",
     nullptr,
     kString,
     0,
     {{"'0.0.0.0'"},
      {"'255.255.255.255/32'"},
      {"'::'"},
      {"'ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff'"},
      {"'192.168.0.1/24'"},
      {"'::ffff:1.2.3.4/128'"}}},
    {"cidr",
     nullptr,
     kString,
     0,
     {{"'0.0.0.0/0'"},
      {"'255.255.255.255/32'"},
      {"'::/0'"},
      {"'ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128'"},
      {"'10.0.0.0/8'"}}},
    {"macaddr",
     nullptr,
     kString,
     0,
     {{"'00:00:00:00:00:00'"}, {"'ff:ff:ff:ff:ff:ff'"}, {"'08-00-2B-01-02-03'"}}},
    {"macaddr8",
     nullptr,
     kString,
     0,
     {{"'00:00:00:00:00:00:00:00'"}, {"'ff:ff:ff:ff:ff:ff:ff:ff'"}, {"'08:00:2b:01:02:03'"}}},
    {"point",
     nullptr,
     kString,
     0,
     {{"'(0,0)'"}, {"'(-1.7976931348623157e+308,1.7976931348623157e+308)'"}, {"'(1.5,-2.5)'"}}},
    {"line", nullptr, kString, 0, {{"'{1,-1,0}'"}, {"'{0,1,-1.5}'"}}},
    {"lseg", nullptr, kString, 0, {{"'[(0,0),(1,1)]'"}, {"'[(-1.5,2),(3,-4)]'"}}},
    {"box", nullptr, kString, 0, {{"'(1,1),(0,0)'"}, {"'(-1,-2),(3,4)'"}}},
    {"path", nullptr, kString, 0, {{"'((0,0),(1,1),(2,0))'"}, {"'[(0,0),(1,1)]'"}}},
    {"polygon", nullptr, kString, 0, {{"'((0,0),(1,1),(2,0))'"}, {"'((0,0))'"}}},
    {"circle", nullptr, kString, 0, {{"'<(0,0),1>'"}, {"'<(-1.5,2.5),0>'"}}},
    {"int2vector", nullptr, kString, 0, {{"''"}, {"'1'"}, {"'-32768 0 32767'"}}},
    {"oidvector", nullptr, kString, 0, {{"''"}, {"'0 4294967295 23'"}}},
    {"tid", nullptr, kString, 0, {{"'(0,0)'"}, {"'(4294967295,65535)'"}, {"'(1,1)'"}}},
    {"xid", nullptr, kString, 0, {{"'0'"}, {"'4294967295'"}, {"'1'"}}},
    {"xid8", nullptr, kString, 0, {{"'0'"}, {"'18446744073709551615'"}}},
    {"cid", nullptr, kString, 0, {{"'0'"}, {"'4294967295'"}}},
    {"regclass", nullptr, kString, 0, {{"'pg_class'"}, {"'0'"}, {"'pg_catalog.pg_type'"}}},
    {"regproc", nullptr, kString, 0, {{"'now'"}, {"'0'"}}},
    {"regprocedure", nullptr, kString, 0, {{"'abs(integer)'"}, {"'0'"}}},
    {"regoper", nullptr, kString, 0, {{"'||/'"}, {"'0'"}}},
    {"regoperator", nullptr, kString, 0, {{"'+(integer,integer)'"}, {"'0'"}}},
    {"regtype",
     nullptr,
     kString,
     0,
     {{"'integer'"}, {"'int4[]'"}, {"'character varying'"}, {"'0'"}}},
    {"regrole", nullptr, kString, 0, {{"'bwk_super'"}, {"'0'"}}},
    {"regnamespace", nullptr, kString, 0, {{"'pg_catalog'"}, {"'0'"}}},
    {"regconfig", nullptr, kString, 0, {{"'english'"}, {"'simple'"}}},
    {"regdictionary", nullptr, kString, 0, {{"'simple'"}, {"'english_stem'"}}},
    {"regcollation", nullptr, kString, 0, {{R"('"C"')"}, {"'0'"}}},
    {"aclitem", nullptr, kString, 0, {{"'bwk_super=arwdDxt/bwk_super'"}, {"'=r/bwk_super'"}}},
    {"refcursor", nullptr, kString, 0, {{"''"}, {"'cursor name'"}}},
    {"pg_lsn", nullptr, kString, 0, {{"'0/0'"}, {"'FFFFFFFF/FFFFFFFF'"}, {"'16/B374D848'"}}},
    {"txid_snapshot", nullptr, kString, 0, {{"'10:20:10,14,15'"}, {"'1:1:'"}}},
    {"pg_snapshot", nullptr, kString, 0, {{"'10:20:10,14,15'"}, {"'1:1:'"}}},
    {"tsvector", nullptr, kString, 0, {{"''"}, {"'a fat cat'"}, {"$$'a':1A 'b c':2B,3$$"}}},
    {"tsquery", nullptr, kString, 0, {{"'fat & rat'"}, {"'!(a | b) <-> c'"}}},
    {"pg_node_tree",
     nullptr,
     kString,
     0,
     {{"(select ev_action from pg_catalog.pg_rewrite order by oid limit 1)"}}},
    {"gtsvector", nullptr, kString, 0, {}},
    {"pg_ndistinct", nullptr, kString, 0, {}},
    {"pg_dependencies", nullptr, kString, 0, {}},
    {"pg_mcv_list", nullptr, kString, 0, {}},
    {"pg_brin_bloom_summary", nullptr, kString, 0, {}},
    {"pg_brin_minmax_multi_summary", nullptr, kString, 0, {}},
    {"int4range",
     nullptr,
     kString,
     0,
     {{"'empty'"}, {"'[-2147483648,2147483647)'"}, {"'(,)'"}, {"'(-1,]'"}}},
    {"int8range",
     nullptr,
     kString,
     0,
     {{"'empty'"}, {"'[-9223372036854775808,9223372036854775807)'"}, {"'(,0]'"}}},
    {"numrange", nullptr, kString, 0, {{"'empty'"}, {"'[-1.5,2.25]'"}, {"'(,)'"}}},
    {"tsrange",
     nullptr,
     kString,
     0,
     {{"'empty'"},
      {R"('["4714-11-24 00:00:00 BC","294276-12-31 23:59:59.999999")')"},
      {"'[-infinity,infinity]'"}}},
    {"tstzrange", nullptr, kString, 0, {{"'empty'"}, {R"('["2003-05-17 12:30:45+02",)')"}}},
    {"daterange",
     nullptr,
     kString,
     0,
     {{"'empty'"}, {"'[4714-11-24 BC,5874897-12-31)'"}, {"'[2000-02-29,infinity)'"}}},
    {"int4multirange", nullptr, kString, 0, {{"'{}'"}, {"'{[1,2),[5,6)}'"}, {"'{(,)}'"}}},
    {"int8multirange", nullptr, kString, 0, {{"'{}'"}, {"'{[-9223372036854775808,0)}'"}}},
    {"nummultirange", nullptr, kString, 0, {{"'{}'"}, {"'{[-1.5,2.25]}'"}}},
    {"datemultirange", nullptr, kString, 0, {{"'{}'"}, {"'{[0044-03-15 BC,2000-02-29)}'"}}},
    {"tsmultirange", nullptr, kString, 0, {{"'{}'"}, {R"('{["2000-02-29 12:00:00",)}')"}}},
    {"tstzmultirange", nullptr, kString, 0, {{"'{}'"}, {R"('{[,"2000-02-29 12:00:00+00"]}')"}}},
};

// Session settings that shape the server's texts; the side connection takes
// the driver connection's, so that both see the same texts.
const char* const kTextSettings[] = {
    "DateStyle",    "IntervalStyle",   "TimeZone",    "extra_float_digits",
    "bytea_output", "client_encoding", "lc_monetary", "standard_conforming_strings"};

struct ServerType {
  std::string name;
  // False when typarray is 0. The server then cannot declare a column of type[], so the array
  // column and its rows are left out.
  bool hasArray = false;
};

using PgResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Hands back the result whatever its status, so a caller that cares has to check it. The pointer
// clears it on every way out, including the early return of a failed ASSERT.
PgResultPtr SideQuery(PgSide& side, const std::string& sql) {
  return PgResultPtr(PQexec(side.conn(), sql.c_str()), &PQclear);
}

// Takes base, range and multirange types (b, r, m); a server without multiranges has no m rows and
// needs no special case. An array type is recognised by being another type's typarray, which keeps
// int2vector and oidvector in, as they are types of their own. A failed query has no rows and
// gives an empty list, which the count at the end of the test catches.
std::vector<ServerType> ColumnTypesOfTheServer(PgSide& side) {
  // Array types are left out here: each is tested as the array of its
  // element type.
  auto result =
      SideQuery(side,
                "select t.typname, t.typarray <> 0 from pg_catalog.pg_type t"
                " where t.typnamespace = 'pg_catalog'::pg_catalog.regnamespace"
                " and t.typtype in ('b', 'r', 'm')"
                " and not exists (select 1 from pg_catalog.pg_type e where e.typarray = t.oid)"
                " order by t.typname");
  std::vector<ServerType> types;
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    types.push_back({PQgetvalue(result.get(), r, 0), PQgetvalue(result.get(), r, 1)[0] == 't'});
  }
  return types;
}

// The order matters: the time zone set on the driver's connection is itself one of the settings
// the loop copies, so it reaches the side connection only if it is set first.
void UseTheDriversTextSettings(ISQLConnection* conn, PgSide& side) {
  // Zones with seconds in their offsets before 1892 and summer time after.
  Execute(conn, "set timezone = 'Europe/Amsterdam'");
  for (const char* name : kTextSettings) {
    std::string value = Scalar(conn, std::string("select current_setting('") + name + "')");
    // The false makes the setting last for the session; with true it would end with the
    // transaction that made it.
    side.Exec(std::string("select set_config('") + name + "', '" + value + "', false)");
  }
}

// Runs a statement on the side connection. A value the server's build does
// not support (xml without libxml) is noted and skipped; any other error
// fails the test.
bool Store(PgSide& side, const std::string& sql) {
  auto result = SideQuery(side, sql);
  // Only a command without rows counts as done, which fits the inserts passed here; a select would
  // end in PGRES_TUPLES_OK and be reported as an error.
  if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) return true;
  // The field is null when the error did not come from the server, for instance after a lost
  // connection, so it is tested before it becomes a string.
  const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
  if (state && std::string(state) == "0A000") {
    std::printf("  not supported by this server, skipped: %s\n", sql.c_str());
  } else {
    ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result.get());
  }
  // Returned for a skipped value too, so that the caller keeps it out of the combined array, where
  // it would make the whole row fail.
  return false;
}

// Creates the table of one type and stores its edge values: in the column
// of the type, of a domain over it, and as a one-element array with a null;
// then the array of all of them, an empty array and a row of nulls.
std::string StoreEdgeValues(PgSide& side, const TypeEdges& edges, bool hasArray, int release,
                            int index) {
  // Quoted and qualified, so that the name is taken literally: int4 becomes pg_catalog."int4".
  // Some bare names are grammar to the server instead, such as char, which without quotes is
  // another type than "char".
  const std::string column =
      edges.column ? edges.column : "pg_catalog.\"" + std::string(edges.type) + "\"";
  const std::string table = "every_type.t" + std::to_string(index);
  const std::string domain = "every_type.d" + std::to_string(index);
  side.Exec("create domain " + domain + " as " + column);
  side.Exec("create table " + table + " (k int, v " + column + ", d " + domain +
            (hasArray ? ", a " + column + "[]" : "") + ")");
  // Arrays are built with array_append: older servers take int2vector and
  // oidvector elements for arrays themselves in array[...] and array_agg.
  const std::string noArray = "null::" + column + "[]";
  // array_append takes a null array as an empty one, so both this array and the small ones can
  // start from it: for the value -1 the small one becomes {-1,NULL}.
  std::string all = noArray;
  int k = 0;
  for (const Edge& edge : edges.values) {
    if (release < edge.since) continue;
    // The parentheses keep a sign with its number, since :: binds tighter than minus: -32768::int2
    // would cast 32768 first, which is out of range, while (-32768)::int2 is the minimum.
    const std::string value = "(" + std::string(edge.sql) + ")::" + column;
    const std::string array = "array_append(array_append(" + noArray + ", " + value + "), null)";
    if (Store(side, "insert into " + table + " values (" + std::to_string(++k) + ", " + value +
                        ", " + value + (hasArray ? ", " + array : "") + ")")) {
      // Only stored values join in. Each call is wrapped around the text so far, so the array
      // holds them in the order of the list.
      all = "array_append(" + all + ", " + value + ")";
    }
  }
  if (hasArray) {
    // The edges are numbered from 1 and the longest list has 14, so rows 1000 to 1002 sort behind
    // them. If no edge was tried there is nothing to combine, and row 1000 is left out.
    if (k > 0) Store(side, "insert into " + table + " (k, a) values (1000, " + all + ")");
    Store(side, "insert into " + table + " (k, a) values (1001, '{}')");
  }
  Store(side, "insert into " + table + " (k) values (1002)");
  // Both connections run this same text. Ordering by k, which differs in each row, gives both the
  // same sequence, without which row r of one could not be held against row r of the other.
  return "select v, d" + std::string(hasArray ? ", a" : "") + " from " + table + " order by k";
}

// The description of each column and every value of every row, against
// the side's texts of the same query.
void CompareWithTheServersTexts(ISQLConnection* conn, PgSide& side, const TypeEdges& edges,
                                const std::string& query) {
  auto texts = SideQuery(side, query);
  // A failure leaves only this function; the test goes on with the next type.
  ASSERT_EQ(PQresultStatus(texts.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(texts.get());
  auto cursor = Query(conn, query);
  const int columns = PQnfields(texts.get());
  std::vector<ColumnDescription> described = DescribeAll(cursor.get());
  ASSERT_EQ(described.size(), static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    // Relies on the select list being v, d and then a. The domain column gets no case of its own,
    // as it has to look like the plain one.
    const bool isArray = c == 2;
    const std::uint16_t logical = isArray ? kString : edges.logical;
    const std::uint16_t subtype = isArray ? 0 : edges.subtype;
    EXPECT_EQ(described[c].type, logical) << described[c].name;
    EXPECT_EQ(described[c].subtype, subtype) << described[c].name;
  }
  // The side's rows set the pace: a driver that returns fewer fails at next(), and one that
  // returns more fails at the check for the end after the loop.
  for (int r = 0; r < PQntuples(texts.get()); ++r) {
    ASSERT_EQ(cursor->next(), SQL_SUCCESS) << "row " << r;
    for (int c = 0; c < columns; ++c) {
      const ColumnDescription& d = described[c];
      const auto column = static_cast<std::uint16_t>(c + 1);
      const std::string text = PQgetvalue(texts.get(), r, c);
      // Empty for a null as well as for an empty value, so the null flag has to be asked
      // separately: both occur among the rows of text.
      const bool null = PQgetisnull(texts.get(), r, c);
      // Turns the server's text into what the getter of the described type should give, or into a
      // refusal. A null has no text to convert and keeps the default, as its checks below do not
      // use the expected text.
      const ExpectedCell expected = null ? ExpectedCell{} : Expect(d.type, d.subtype, text);
      const CellReading read = ReadCell(cursor.get(), column, d.type, d.length, expected.bytes);
      SCOPED_TRACE("column " + d.name + ", server text [" + text.substr(0, 120) + "]");
      // Checked before the outcome is looked at, since a null or a refused value must not be
      // written past the limit either.
      EXPECT_TRUE(read.inBounds) << "written past what the getter may write";
      if (null) {
        EXPECT_EQ(read.rc, SQL_SUCCESS) << read.error;
        EXPECT_TRUE(read.blank);
      } else if (expected.refused) {
        EXPECT_EQ(read.rc, RefusalCode(d.type)) << read.canonical;
        // Only the first 64 characters have to appear in the error, so a long value need not be
        // repeated there in full.
        EXPECT_NE(read.error.find(text.substr(0, 64)), std::string::npos)
            << "the error text does not name the value: " << read.error;
      } else {
        ASSERT_EQ(read.rc, SQL_SUCCESS) << read.error;
        EXPECT_FALSE(read.blank);
        EXPECT_EQ(read.canonical, expected.canonical);
      }
    }
  }
  EXPECT_EQ(cursor->next(), DBXERR_EOF);
}

TEST(EveryType, EdgeValuesReadAsTheServerPrintsThem) {
  PgSide side;
  // A setting of 140005 gives 14, the form in which Edge::since is written.
  const int release = std::stoi(side.Value("select current_setting('server_version_num')")) / 10000;
  auto conn = ConnectSuper();
  // Has to come before the first value is stored, since the time zone and the date style also
  // shape how the server reads a text, not only how it prints one.
  UseTheDriversTextSettings(conn.get(), side);
  side.Exec("set client_min_messages = warning");
  side.Exec("drop schema if exists every_type cascade; create schema every_type");

  std::map<std::string, const TypeEdges*> known;
  for (const TypeEdges& edges : kTypes) known[edges.type] = &edges;
  std::vector<std::string> unknown;
  int index = 0;
  for (const ServerType& type : ColumnTypesOfTheServer(side)) {
    auto found = known.find(type.name);
    if (found == known.end()) {
      // Collected rather than failed at once, so that one run names each type without a row and
      // still tests the others.
      unknown.push_back(type.name);
      continue;
    }
    SCOPED_TRACE("type " + type.name);
    // The index goes up for tested types only, so besides naming the table it tells at the end how
    // many types were tested.
    std::string query = StoreEdgeValues(side, *found->second, type.hasArray, release, ++index);
    CompareWithTheServersTexts(conn.get(), side, *found->second, query);
  }
  EXPECT_TRUE(unknown.empty()) << "types of this server without edge values in the test: "
                               << ::testing::PrintToString(unknown);
  // Without this, a catalogue query that finds nothing would leave the loop empty and the test
  // would pass.
  EXPECT_GT(index, 40) << "too few types found in the catalogue";
  side.Exec("drop schema every_type cascade");
}

}  // namespace
}  // namespace bwk::test
