// \copy's command line and its text and CSV formats, as the server's COPY
// reads and writes them.
#include "tools/dbxsql/copy_format.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bwk::dbxsql {
namespace {

TEST(ParseCopyCommand, FormsAndOptions) {
  std::string error;
  // Quoted names keep their double quotes in table and columns, while the path loses its single
  // quotes. CSV also changes the defaults: a comma as delimiter and an empty null text.
  auto request = ParseCopyCommand("\"My T\" (a, \"B c\") FROM 'my file.csv' CSV HEADER", error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->table, "\"My T\"");
  EXPECT_EQ(request->columns, (std::vector<std::string>{"a", "\"B c\""}));
  EXPECT_TRUE(request->from);
  EXPECT_EQ(request->path, "my file.csv");
  EXPECT_TRUE(request->csv && request->header);
  EXPECT_EQ(request->delimiter, ',');
  EXPECT_EQ(request->nullText, "");

  request = ParseCopyCommand(
      "s.t to stdout with (format csv, delimiter ';', null 'N', header false)", error);
  ASSERT_TRUE(request) << error;
  EXPECT_FALSE(request->from);
  EXPECT_EQ(request->place, CopyRequest::Place::kStdout);
  EXPECT_TRUE(request->csv);
  EXPECT_FALSE(request->header);
  EXPECT_EQ(request->delimiter, ';');
  EXPECT_EQ(request->nullText, "N");

  // With no format named the text defaults hold, so nullText is the two characters \N.
  request = ParseCopyCommand("t from pstdin delimiter as '|'", error);
  ASSERT_TRUE(request) << error;
  EXPECT_TRUE(request->processStdin);
  EXPECT_EQ(request->delimiter, '|');
  EXPECT_EQ(request->nullText, "\\N");

  // Among the refusals, "to stdin" and "from stdout" pair a direction with the wrong stream, ",,"
  // is more than one character, and N after null lacks its quotes.
  for (const char* bad :
       {"", "t", "t from", "t into x", "t (a from x", "t from x binary", "t to stdin",
        "t from stdout", "t from x delimiter ',,'", "t from x null N", "t from 'x"}) {
    EXPECT_FALSE(ParseCopyCommand(bad, error)) << bad;
  }
}

// Next returns false at the end of the data and on a failure alike, so a caller has to look at
// `error` to tell them apart.
std::vector<CopyRow> ReadAll(const std::string& data, const CopyRequest& request,
                             std::string& error) {
  std::istringstream in(data);
  CopyReader reader(in, request);
  std::vector<CopyRow> rows;
  CopyRow row;
  while (reader.Next(row, error)) rows.push_back(row);
  return rows;
}

TEST(CopyReader, TextFormat) {
  CopyRequest request;
  std::string error;
  // Without the C++ escapes, \N alone is null but \\N is a backslash and an N. Octal \101 and hex
  // \x41 are both 65, hence "AA". The CR belongs to the line end, which leaves the last field
  // empty.
  const auto rows = ReadAll("a\t\\N\tx\\ty\n\\\\N\t\\101\\x41\t\r\n", request, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (CopyRow{"a", std::nullopt, "x\ty"}));
  EXPECT_EQ(rows[1], (CopyRow{"\\N", "AA", ""}));
}

TEST(CopyReader, CsvFormat) {
  CopyRequest request;
  request.csv = true;
  request.delimiter = ',';
  request.nullText = "";
  std::string error;
  // The quoted field runs over a line feed, so one row spans two lines. Nothing between delimiter
  // and line end is null; "" is an empty string.
  const auto rows = ReadAll("1,\"a,\"\"b\"\"\nc\",\r\n2,\"\",x\n", request, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (CopyRow{"1", "a,\"b\"\nc", std::nullopt}));
  EXPECT_EQ(rows[1], (CopyRow{"2", "", "x"}));
  ReadAll("1,\"open\n", request, error);
  EXPECT_NE(error, "");
}

TEST(AppendCopyRow, BothFormats) {
  const std::string a = "tab\there", b = "a,\"q\"", empty, back = "x\\y\nz";
  CopyRequest text;
  std::string out;
  AppendCopyRow({&a, nullptr, &back, &empty}, text, out);
  EXPECT_EQ(out, "tab\\there\t\\N\tx\\\\y\\nz\t\n");
  CopyRequest csv;
  csv.csv = true;
  csv.delimiter = ',';
  csv.nullText = "";
  // AppendCopyRow adds to what the buffer holds, so the text row has to go first.
  out.clear();
  // The empty string is written as "" because a bare empty field is the null text here. The
  // backslash stays single in CSV, and the line feed is what gets the last field its quotes.
  AppendCopyRow({&b, nullptr, &empty, &back}, csv, out);
  EXPECT_EQ(out, "\"a,\"\"q\"\"\",,\"\",\"x\\y\nz\"\n");
}

}  // namespace
}  // namespace bwk::dbxsql
