/*
 * Feeds literal server names to ParseServerName and compares the host, port, database and keywords
 * it splits off, or the message of its failure. The escape decoder and the keyword check are also
 * called directly, so their edge cases show without a whole name around them. BuildConnectionText
 * then turns an address and the login values into quoted connection text, compared character by
 * character. The last test joins both halves: a parsed name goes straight into the builder, so a
 * value is decoded once and then quoted.
 */
#include "convert/server_name.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/messages.h"

namespace bwk {
namespace {

using Keywords = std::vector<std::pair<std::string, std::string>>;

// Flattens the keywords into plain pairs that EXPECT_EQ can compare and print. Order and
// duplicates survive, so a parser that sorted or merged settings would fail the tests.
Keywords Pairs(const ServerAddress& a) {
  Keywords pairs;
  for (const auto& k : a.Keywords) pairs.emplace_back(k.Name, k.Value);
  return pairs;
}

// The last "/" starts the database and the last ":" before it starts the port: "a/b/c" gives host
// "a/b", and "a:b:c/db" gives host "a:b" with port "c". Without a "/" the whole name is the
// database and the host becomes "localhost", so the colon in "srv:5433" splits nothing. An empty
// name, or one with nothing before the "/" or ":", leaves the host empty instead.
TEST(ParseServerName, SplitsHostPortAndDatabase) {
  struct Case {
    const char* name;
    const char* host;
    const char* port;
    const char* database;
  } cases[] = {
      {"mydb", "localhost", "", "mydb"},
      {"srv/mydb", "srv", "", "mydb"},
      {"srv:5433/mydb", "srv", "5433", "mydb"},
      {"/mydb", "", "", "mydb"},
      {":5433/mydb", "", "5433", "mydb"},
      {"srv:/mydb", "srv", "", "mydb"},
      {"srv/", "srv", "", ""},
      {"a:b:c/db", "a:b", "c", "db"},
      {"a/b/c", "a/b", "", "c"},
      {"srv:5433", "localhost", "", "srv:5433"},
      {"", "", "", ""},
      {"h1,h2:5432,5433/db", "h1,h2", "5432,5433", "db"},
      {"::1:5432/db", "::1", "5432", "db"},
      {"fe80::1%eth0:/db", "fe80::1%eth0", "", "db"},
      {"/var/run/postgresql/db", "/var/run/postgresql", "", "db"},
  };
  for (const auto& c : cases) {
    Result<ServerAddress> a = ParseServerName(c.name);
    // Stops the test on a failure, because the lines below read a value that a failed result does
    // not have.
    ASSERT_TRUE(a.Ok()) << c.name << ": " << a.Failure().Message();
    EXPECT_EQ(a->Host, c.host) << c.name;
    EXPECT_EQ(a->Port, c.port) << c.name;
    EXPECT_EQ(a->Database, c.database) << c.name;
    EXPECT_TRUE(a->Keywords.empty()) << c.name;
  }
}

// The name is cut at the "?" before "/" and ":" are looked for, so the slashes in
// "srv/db?sslrootcert=/etc/ssl/a=b?.pem" do not move the end of the host. Escapes are decoded only
// after the cutting: "%26" in a value becomes "&" without ending it, and "odd%3Fname%2Fx" stays
// one database name.
TEST(ParseServerName, TheKeywordPartFollowsTheFirstQuestionMark) {
  struct Case {
    const char* name;
    const char* host;
    const char* port;
    const char* database;
    Keywords keywords;
  } cases[] = {
      {"db1,db2:5432/sales?target_session_attrs=read-write&sslmode=verify-full&"
       "sslrootcert=C:\\certs\\ca.pem",
       "db1,db2",
       "5432",
       "sales",
       {{"target_session_attrs", "read-write"},
        {"sslmode", "verify-full"},
        {"sslrootcert", "C:\\certs\\ca.pem"}}},
      // A value runs to the next "&": it may hold "/", ":", "=", "?" as written.
      {"srv/db?sslrootcert=/etc/ssl/a=b?.pem",
       "srv",
       "",
       "db",
       {{"sslrootcert", "/etc/ssl/a=b?.pem"}}},
      {"srv/db?sslrootcert=Z:\\tmp\\x%26y%25.pem",
       "srv",
       "",
       "db",
       {{"sslrootcert", "Z:\\tmp\\x&y%.pem"}}},
      // Without "/" the database is what precedes the "?".
      {"mydb?sslmode=require", "localhost", "", "mydb", {{"sslmode", "require"}}},
      {"?sslmode=require", "", "", "", {{"sslmode", "require"}}},
      {"[::1]:5432/db?connect_timeout=5", "[::1]", "5432", "db", {{"connect_timeout", "5"}}},
      // Empty pieces are skipped; an empty value is kept; the last of two
      // settings of a keyword is the client library's to pick.
      {"srv/db?&sslmode=&&application_name=a+b&",
       "srv",
       "",
       "db",
       {{"sslmode", ""}, {"application_name", "a+b"}}},
      {"srv/db?application_name=a&application_name=b",
       "srv",
       "",
       "db",
       {{"application_name", "a"}, {"application_name", "b"}}},
      {"srv/db?", "srv", "", "db", {}},
      // Escapes in the database keep "?", "/", "&" and "%" reachable; a "%"
      // that starts no escape stands for itself.
      {"srv/odd%3Fname%2Fx%26y%3dz%25", "srv", "", "odd?name/x&y=z%", {}},
      {"srv/100%", "srv", "", "100%", {}},
      {"srv/50%zz%4", "srv", "", "50%zz%4", {}},
      {"srv/%e2%82%ac?sslmode=%64isable", "srv", "", "\xe2\x82\xac", {{"sslmode", "disable"}}},
      // The host is taken as written.
      {"h%41:1/db", "h%41", "1", "db", {}},
  };
  for (const auto& c : cases) {
    Result<ServerAddress> a = ParseServerName(c.name);
    ASSERT_TRUE(a.Ok()) << c.name << ": " << a.Failure().Message();
    EXPECT_EQ(a->Host, c.host) << c.name;
    EXPECT_EQ(a->Port, c.port) << c.name;
    EXPECT_EQ(a->Database, c.database) << c.name;
    // Compares the whole ordered list: "application_name=a&application_name=b" must arrive as two
    // entries, "a" first.
    EXPECT_EQ(Pairs(*a), c.keywords) << c.name;
  }
}

// One bad piece fails the whole name, even after a good one, as in "sslmode=require&=x". Keywords
// are matched as written, so "ssl%6Dode" is malformed and not read as "sslmode". A forbidden
// keyword is refused before its value is decoded: "password=secret%00" reports the keyword, not
// the malformed value.
TEST(ParseServerName, RefusesMalformedPartsAndKeywordsItMayNotSet) {
  const std::string malformed(MessageText(kMsgServerNameMalformed));
  const std::string refused(MessageText(kMsgKeywordRefused));
  struct Case {
    const char* name;
    MessageId message;
    // The part the message must quote, still undecoded: the keyword when that is at fault, the
    // whole piece when "=" or the keyword is absent or the value decodes to a NUL, and the
    // database text when the NUL is there.
    const char* named;
  } cases[] = {
      {"srv/db?sslmode", kMsgServerNameMalformed, "sslmode"},
      {"srv/db?sslmode=require&=x", kMsgServerNameMalformed, "=x"},
      {"srv/db?ssl mode=require", kMsgServerNameMalformed, "ssl mode"},
      {"srv/db?sslmode'=x", kMsgServerNameMalformed, "sslmode'"},
      {"srv/db?ssl%6Dode=x", kMsgServerNameMalformed, "ssl%6Dode"},
      {"srv/db?application_name=a%00b", kMsgServerNameMalformed, "application_name=a%00b"},
      {"srv/a%00b?sslmode=require", kMsgServerNameMalformed, "a%00b"},
      {"a%00b", kMsgServerNameMalformed, "a%00b"},
      {"srv/db?user=postgres", kMsgKeywordRefused, "user"},
      {"srv/db?password=secret%00", kMsgKeywordRefused, "password"},
      {"srv/db?dbname=other", kMsgKeywordRefused, "dbname"},
      {"srv/db?host=evil", kMsgKeywordRefused, "host"},
      {"srv/db?hostaddr=10.0.0.1", kMsgKeywordRefused, "hostaddr"},
      {"srv/db?sslmode=require&port=1", kMsgKeywordRefused, "port"},
      {"srv/db?options=-c%20x=1", kMsgKeywordRefused, "options"},
      {"srv/db?replication=database", kMsgKeywordRefused, "replication"},
      {"srv/db?service=prod", kMsgKeywordRefused, "service"},
      {"srv/db?servicefile=/tmp/s", kMsgKeywordRefused, "servicefile"},
      {"srv/db?sslpassword=x", kMsgKeywordRefused, "sslpassword"},
  };
  for (const auto& c : cases) {
    Result<ServerAddress> a = ParseServerName(c.name);
    ASSERT_FALSE(a.Ok()) << c.name;
    // Builds the expected text from the same message table, so rewording a message does not break
    // the test but naming another part does.
    EXPECT_EQ(a.Failure().Message(), FormatMessage(c.message, c.named)) << c.name;
  }
  // A password's value is never shown.
  EXPECT_EQ(ParseServerName("db?password=s3cret").Failure().Message().find("s3cret"),
            std::string::npos);
}

// File names such as "passfile" and "sslkey" may be set, while "password" and "sslpassword", which
// hold the secret itself, are among the keywords refused in the test above.
TEST(ServerNameMaySet, AllowsWhatOnlySaysHowToReachAndTrustTheServer) {
  for (const char* keyword :
       {"sslmode", "sslrootcert", "sslcert", "sslkey", "passfile", "target_session_attrs",
        "connect_timeout", "keepalives", "application_name", "client_encoding", "sslcrl"}) {
    EXPECT_TRUE(ServerNameMaySet(keyword)) << keyword;
  }
}

// Decoding is a single pass from left to right that does not read its own output again: "%2541"
// gives "%41", not "A". In "%%41" the first "%" starts no escape and stays, then "%41" becomes
// "A". A NUL refuses the whole text wherever it stands, and "%ff" gives one raw byte, so the
// result need not be valid UTF-8.
TEST(DecodeServerNameEscapes, DecodesTwoHexDigitsOnly) {
  struct Case {
    const char* text;
    const char* decoded;  // nullptr: refused
  } cases[] = {
      {"", ""},         {"%", "%"},       {"%4", "%4"},         {"%41", "A"},
      {"%4a%4A", "JJ"}, {"%%41", "%A"},   {"%2541", "%41"},     {"a%g1b", "a%g1b"},
      {"%ff", "\xff"},  {"%00", nullptr}, {"ok%00ok", nullptr}, {"%0", "%0"},
  };
  for (const auto& c : cases) {
    auto decoded = DecodeServerNameEscapes(c.text);
    // The null case is taken first, since comparing a string with a null pointer is undefined.
    if (!c.decoded) {
      EXPECT_FALSE(decoded) << c.text;
    } else {
      ASSERT_TRUE(decoded) << c.text;
      EXPECT_EQ(*decoded, c.decoded) << c.text;
    }
  }
}

// Inside the quotes a backslash goes before each quote and backslash. The database "d' host='evil"
// therefore stays one dbname value and cannot add a second host. The text is compared exactly,
// including the blank that leads it when dbname comes first.
TEST(BuildConnectionText, QuotesEveryValueAndSkipsEmptyOnes) {
  struct Case {
    ServerAddress address;
    const char* user;
    const char* password;
    const char* options;
    const char* text;
  } cases[] = {
      {{"localhost", "", "mydb"}, "me", "", "", "host='localhost' user='me' dbname='mydb'"},
      {{"", "", "mydb"}, "", "", "", " dbname='mydb'"},
      {{"", "", ""}, "", "", "", ""},
      {{"h", "5433", "d"},
       "u",
       "a b'c\\d",
       "-c x=1",
       "host='h' port='5433' user='u' password='a b\\'c\\\\d' dbname='d' options='-c x=1'"},
      {{"h", "", "d' host='evil"}, "", "", "", "host='h' dbname='d\\' host=\\'evil'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildConnectionText(c.address, c.user, c.password, c.options), c.text);
  }
}

// The encoding argument is written before the name's own keywords. libpq lets the later of two
// settings win, so UTF8 from the name overrides WIN1252. An empty keyword such as "sslcrl=" is
// still written, unlike an empty host or user.
TEST(BuildConnectionText, TheServerNamesKeywordsComeLastQuoted) {
  // The value "x'%20host%3D'evil" decodes to "x' host='evil", and its quotes must then be escaped
  // to keep it a single value.
  ServerAddress a = ParseServerName(
                        "h:5432/d?client_encoding=UTF8&sslrootcert=C:\\it's\\ca.pem&"
                        "application_name=x'%20host%3D'evil&sslcrl=")
                        .Value();
  EXPECT_EQ(BuildConnectionText(a, "u", "p", "-c x=1", "WIN1252"),
            "host='h' port='5432' user='u' password='p' dbname='d' options='-c x=1' "
            "client_encoding='WIN1252' client_encoding='UTF8' "
            "sslrootcert='C:\\\\it\\'s\\\\ca.pem' application_name='x\\' host=\\'evil' "
            "sslcrl=''");
  // With no host, database or login values the keyword stands alone, with no blank before it and
  // no client_encoding added.
  ServerAddress alone = ParseServerName("?sslmode=require").Value();
  EXPECT_EQ(BuildConnectionText(alone, "", "", ""), "sslmode='require'");
}

}  // namespace
}  // namespace bwk
