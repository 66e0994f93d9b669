// Where a failure meets the host: a Status becomes its kind's result code
// and its message the error text; success leaves the error text alone; and
// nothing thrown inside an operation escapes it.
#include "driver/interface_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace bwk {
namespace {

TEST(Report, EachKindGivesItsResultCodeAndItsText) {
  struct Case {
    Status status;
    SQLResult code;
    std::string text;
  } cases[] = {
      {Status(), SQL_SUCCESS, "earlier"},
      {Status::Error("ERROR:  syntax error\n"), 0xFFFF, "ERROR:  syntax error\n"},
      {Status::InvalidFormat("not a date"), DBXERR_INVALIDFORMAT, "not a date"},
      {Status::OutOfMemory(), 0xFFFF, "Out of memory."},
  };
  for (const auto& c : cases) {
    std::string errorText = "earlier";
    EXPECT_EQ(Report(c.status, errorText), c.code) << c.text;
    EXPECT_EQ(errorText, c.text);
  }
}

TEST(Guarded, ReportsTheStatusABodyReturns) {
  std::string errorText;
  EXPECT_EQ(Guarded(errorText, [] { return Status::Error("refused"); }), 0xFFFF);
  EXPECT_EQ(errorText, "refused");
  EXPECT_EQ(Guarded(errorText, [] { return Status(); }), SQL_SUCCESS);
  EXPECT_EQ(errorText, "refused");
  EXPECT_EQ(Guarded(errorText, [] { return DBXERR_EOF; }), DBXERR_EOF);
}

TEST(Guarded, NothingThrownEscapes) {
  std::string errorText;
  EXPECT_EQ(Guarded(errorText, []() -> Status { throw std::bad_alloc(); }), 0xFFFF);
  EXPECT_EQ(errorText, "Out of memory.");
  EXPECT_EQ(Guarded(errorText, []() -> SQLResult { throw std::runtime_error("why"); }), 0xFFFF);
  EXPECT_EQ(errorText, "why");
  EXPECT_EQ(Guarded(errorText, []() -> Status { throw 7; }), 0xFFFF);
  EXPECT_EQ(errorText, "Unknown error.");
}

}  // namespace
}  // namespace bwk
