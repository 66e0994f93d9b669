/*
 * Checks how the driver's own keywords are taken out of a connection's keyword list and turned
 * into settings. TakeDriverKeywords edits the list it is given and returns the settings or a
 * failure, so the tests look at both the result and what is left. Names turns the remaining list
 * into one string for that comparison.
 */
#include "convert/driver_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bwk {
namespace {

// Keeps order and repeats, so {sslmode, require} gives "sslmode=require;" and an empty list gives
// "".
std::string Names(const std::vector<ConnectionKeyword>& keywords) {
  std::string names;
  for (const ConnectionKeyword& k : keywords) names += k.Name + "=" + k.Value + ";";
  return names;
}

// The driver's keyword comes out of the list, the client library's stay in
// their order, and the last setting counts.
TEST(DriverKeywords, ServerCheckIntervalIsTakenOutAndTheRestKept) {
  struct Case {
    std::vector<ConnectionKeyword> given;
    long long interval;
    const char* left;
  } cases[] = {
      {{}, 30, ""},
      {{{"sslmode", "require"}}, 30, "sslmode=require;"},
      {{{"server_check_interval", "5"}}, 5, ""},
      {{{"sslmode", "require"}, {"server_check_interval", "0"}, {"connect_timeout", "3"}},
       0,
       "sslmode=require;connect_timeout=3;"},
      {{{"server_check_interval", "7"}, {"server_check_interval", "86400"}}, 86400, ""},
  };
  // Not const, because the call below removes entries from c.given itself.
  for (Case& c : cases) {
    // The trace text is built here, before the call, so a failure shows the list as it was given.
    SCOPED_TRACE(Names(c.given));
    Result<DriverSettings> settings = TakeDriverKeywords(c.given);
    ASSERT_TRUE(settings.Ok()) << settings.Failure().Message();
    EXPECT_EQ(settings->ServerCheckInterval.count(), c.interval);
    EXPECT_EQ(Names(c.given), c.left);
  }
}

// The upper bound is inclusive: 86400 is accepted in the test above and 86401 is refused here.
// Signs, fractions, units, leading spaces and hex forms are refused as well.
TEST(DriverKeywords, AnIntervalThatIsNoWholeNumberOfSecondsUpToADayIsRefused) {
  for (const char* value : {"", "-1", "1.5", "30s", " 30", "86401", "9999999", "0x10"}) {
    SCOPED_TRACE(value);
    std::vector<ConnectionKeyword> keywords = {{"server_check_interval", value}};
    Result<DriverSettings> settings = TakeDriverKeywords(keywords);
    ASSERT_FALSE(settings.Ok());
    EXPECT_EQ(
        settings.Failure().Message(),
        "Malformed part of the server name [server_check_interval=" + std::string(value) + "]");
  }
}

// prepared_statements: how many statements are kept prepared, 0 for none.
TEST(DriverKeywords, PreparedStatementsIsTakenOutAndTheRestKept) {
  // Keywords are matched by name alone, so application_name with the value "prepared_statements"
  // stays in the list and the default count holds.
  struct Case {
    std::vector<ConnectionKeyword> given;
    std::size_t prepared;
    const char* left;
  } cases[] = {
      {{}, kDefaultPreparedStatements, ""},
      {{{"prepared_statements", "0"}}, 0, ""},
      {{{"sslmode", "disable"}, {"prepared_statements", "10"}, {"server_check_interval", "5"}},
       10,
       "sslmode=disable;"},
      {{{"prepared_statements", "5"}, {"prepared_statements", "1000"}}, 1000, ""},
      {{{"application_name", "prepared_statements"}},
       kDefaultPreparedStatements,
       "application_name=prepared_statements;"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(Names(c.given));
    Result<DriverSettings> settings = TakeDriverKeywords(c.given);
    ASSERT_TRUE(settings.Ok()) << settings.Failure().Message();
    EXPECT_EQ(settings->PreparedStatements, c.prepared);
    EXPECT_EQ(Names(c.given), c.left);
  }
}

// 1000 is the largest count accepted. The value of twenty nines exceeds 64 bits and must be
// refused, not wrapped into range.
TEST(DriverKeywords, ACountAboveTheMostOrNoCountIsRefused) {
  for (const char* value : {"", "x", "-1", "1001", "12a", " 3", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    std::vector<ConnectionKeyword> keywords = {{"prepared_statements", value}};
    Result<DriverSettings> settings = TakeDriverKeywords(keywords);
    ASSERT_FALSE(settings.Ok());
    EXPECT_EQ(settings.Failure().Message(),
              "Malformed part of the server name [prepared_statements=" + std::string(value) + "]");
  }
}

}  // namespace
}  // namespace bwk
