/*
 * Checks which default settings are added to a connection, given the keywords a client library
 * reports and which of them the user has set. Library builds such a keyword list from plain names,
 * and the table in the test pairs each list with the exact text expected. A default appears only
 * when its keyword is in the list and is not marked as set.
 */
#include "convert/connection_defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bwk {
namespace {

// The keywords of the client libraries the driver meets: 10 and 11 have no
// tcp_user_timeout, 12 and later have it.
const std::vector<const char*> kLibpq11 = {"host",
                                           "port",
                                           "dbname",
                                           "user",
                                           "password",
                                           "options",
                                           "connect_timeout",
                                           "keepalives",
                                           "keepalives_idle",
                                           "keepalives_interval",
                                           "keepalives_count",
                                           "sslmode"};

// The list a library gives, each keyword set by the user when USERSET names it.
std::vector<LibraryKeyword> Library(std::vector<const char*> names,
                                    const std::vector<std::string>& userSet = {},
                                    bool withUserTimeout = false) {
  // The names come in by value, so this adds to the call's own copy and kLibpq11 stays without the
  // keyword for the cases that need it so.
  if (withUserTimeout) names.push_back("tcp_user_timeout");
  std::vector<LibraryKeyword> out;
  for (const char* name : names) {
    bool set = false;
    // Compares contents, not pointers, since s is a std::string. A name in userSet that the list
    // lacks marks nothing.
    for (const auto& s : userSet) set = set || s == name;
    out.push_back({name, set});
  }
  return out;
}

// Each keyword is judged alone: with keepalives and keepalives_idle set by the user,
// keepalives_interval and keepalives_count are still added.
TEST(DefaultConnectionSettings, AddsTheDefaultsTheLibraryKnowsAndTheUserLeftUnset) {
  struct Case {
    const char* name;
    std::vector<LibraryKeyword> library;
    const char* text;
  } cases[] = {
      {"libpq 12 and later", Library(kLibpq11, {}, true),
       "connect_timeout='10' keepalives='1' keepalives_idle='60' keepalives_interval='10' "
       "keepalives_count='6' tcp_user_timeout='120000'"},
      {"libpq 10 and 11: no tcp_user_timeout", Library(kLibpq11),
       "connect_timeout='10' keepalives='1' keepalives_idle='60' keepalives_interval='10' "
       "keepalives_count='6'"},
      {"PGCONNECT_TIMEOUT set", Library(kLibpq11, {"connect_timeout"}, true),
       "keepalives='1' keepalives_idle='60' keepalives_interval='10' keepalives_count='6' "
       "tcp_user_timeout='120000'"},
      {"a service file with keepalives", Library(kLibpq11, {"keepalives_idle", "keepalives"}),
       "connect_timeout='10' keepalives_interval='10' keepalives_count='6'"},
      {"every one set",
       Library(kLibpq11,
               {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                "keepalives_count", "tcp_user_timeout"},
               true),
       ""},
      {"a library without keepalives", Library({"host", "connect_timeout"}),
       "connect_timeout='10'"},
      {"nothing known", {}, ""},
  };
  for (const auto& c : cases) {
    // The whole text is compared, so the order of the settings and the single spaces between them
    // count too.
    EXPECT_EQ(DefaultConnectionSettings(c.library), c.text) << c.name;
  }
}

}  // namespace
}  // namespace bwk
