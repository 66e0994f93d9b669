// The metadata object's options: what each writes, how many bytes, and the
// Length it reports; and requests on a connection that is not connected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

// A marker that is neither the closing NUL nor an ASCII character, so a byte written by an option
// shows against it.
constexpr unsigned char kUntouched = 0xAA;
// A negative length, which no case expects, so a Length that was not written can be told from one
// that was.
constexpr std::int16_t kLengthUntouched = -7;

// The iterators of a string stop before its closing NUL, so it is added here: the options that
// give a text write it too.
std::vector<unsigned char> Bytes(const std::string& text, bool withNul = true) {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  if (withNul) bytes.push_back(0);
  return bytes;
}

// Copies the number in the machine's own byte order, which is how it lies in memory when it is
// written as an integer.
std::vector<unsigned char> Int32(std::int32_t value) {
  std::vector<unsigned char> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// One call of GetOption with everything it may leave behind. An empty written means that the first
// byte of the buffer must still hold the marker.
struct OptionCase {
  std::int32_t option;
  std::int16_t maxLength;
  std::vector<unsigned char> written;  // the bytes written at PropValue, no more
  std::optional<std::int16_t> length;  // nullopt: Length left as it was
};

// Reads an option into a buffer filled with a marker and checks that exactly
// the expected bytes were written.
void CheckOption(ISQLMetaData* meta, const OptionCase& c) {
  SCOPED_TRACE("option " + std::to_string(c.option) + " max " + std::to_string(c.maxLength));
  // The largest maxLength used is 500, and a text may take one byte more for its NUL, so 600
  // leaves room for the marker byte that is checked after the value.
  std::vector<unsigned char> buffer(600, kUntouched);
  std::int16_t length = kLengthUntouched;
  // On failure this leaves CheckOption only; a caller's loop goes on with its next case.
  ASSERT_EQ(meta->GetOption(c.option, buffer.data(), c.maxLength, &length), SQL_SUCCESS);
  std::vector<unsigned char> written(buffer.begin(), buffer.begin() + c.written.size());
  EXPECT_EQ(written, c.written);
  // The byte right after the expected ones must be untouched, which catches a value that is too
  // long or a second NUL.
  EXPECT_EQ(buffer[c.written.size()], kUntouched);
  // Where no length is expected, the marker has to survive.
  EXPECT_EQ(length, c.length.value_or(kLengthUntouched));
}

TEST(MetaDataOptions, EachOptionWritesItsValueAndLength) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const char catalog[] = "abc";
  const char schema[] = "sch12";
  ASSERT_EQ(meta->SetOption(metaCatalogName, reinterpret_cast<std::intptr_t>(catalog)),
            SQL_SUCCESS);
  ASSERT_EQ(meta->SetOption(metaSchemaName, reinterpret_cast<std::intptr_t>(schema)), SQL_SUCCESS);
  const std::string version = SideValue(kMetaDatabase, "select version()");
  // The length reported for the version counts the closing NUL.
  const auto versionLength = static_cast<std::int16_t>(version.size() + 1);
  // The reported lengths do not follow one rule. The catalogue and schema names count the NUL
  // ("abc" gives 4, "sch12" gives 6), while the database name does not. The isolation level writes
  // four bytes but no length, and the quote character reports 0 and writes nothing. The unknown
  // options 16 and -1 succeed and leave both outputs alone.
  const OptionCase cases[] = {
      {metaCatalogName, 100, Bytes("abc"), 4},
      {metaSchemaName, 100, Bytes("sch12"), 6},
      {metaDatabaseName, 100, Bytes(kMetaDatabase),
       static_cast<std::int16_t>(kMetaDatabase.size())},
      {metaDatabaseVersion, 500, Bytes(version), versionLength},
      {metaIsolationLevel, 100, Int32(0), std::nullopt},
      {metaSupportsTransaction, 100, {1}, 1},
      {metaMaxObjectNameLength, 100, Int32(32), 4},
      {metaMaxColumnsInTable, 100, Int32(1600), 4},
      {metaMaxColumnsInSelect, 100, Int32(2147483647), 4},
      {metaMaxRowSize, 100, Int32(2147483647), 4},
      {metaMaxSqlLength, 100, {}, std::nullopt},
      {metaObjectQuoteChar, 100, {}, 0},
      {metaSqlEscapeChar, 100, {'\\'}, 1},
      {metaProcSupportsCursor, 100, {1}, 1},
      {metaProcSupportsCursors, 100, {1}, 1},
      {metaSupportsTransactions, 100, {0}, 1},
      {16, 100, {}, std::nullopt},
      {-1, 100, {}, std::nullopt},
  };
  for (const auto& c : cases) CheckOption(meta.get(), c);
  EXPECT_EQ(ErrorText(meta.get()), "");
}

TEST(MetaDataOptions, TextsAreCutToTheHostsBuffer) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const char catalog[] = "abc";
  ASSERT_EQ(meta->SetOption(metaCatalogName, reinterpret_cast<std::intptr_t>(catalog)),
            SQL_SUCCESS);
  const std::string version = SideValue(kMetaDatabase, "select version()");
  // maxLength counts characters without the NUL, so a host's buffer needs one byte more. With 2,
  // "abc" becomes "ab" and a NUL, three bytes, and the length is 3. The database name cut to 3
  // also writes its NUL but reports 3, and the version cut to 10 reports 11.
  const OptionCase cases[] = {
      {metaCatalogName, 2, Bytes("ab"), 3},
      {metaCatalogName, 0, Bytes(""), 1},
      {metaSchemaName, 5, Bytes(""), 1},
      {metaDatabaseName, 3, Bytes("bwk"), 3},
      {metaDatabaseVersion, 10, Bytes(version.substr(0, 10)), 11},
  };
  for (const auto& c : cases) CheckOption(meta.get(), c);
}

TEST(MetaDataOptions, IsolationLevelFollowsTheConnection) {
  struct Case {
    std::optional<std::intptr_t> hostLevel;  // the connection's isolation option, if set
    std::int32_t expected;
  };
  // Each case has a connection of its own, so a level set in one cannot reach the next. A
  // connection without the option must report the same level as one set to 0.
  for (const Case& c : {Case{std::nullopt, 0}, Case{0, 0}, Case{1, 1}}) {
    auto conn = ConnectMeta();
    if (c.hostLevel) {
      ASSERT_EQ(conn->SetOption(connIsolationLevel, *c.hostLevel), SQL_SUCCESS);
    }
    auto meta = MetaDataOf(conn.get());
    CheckOption(meta.get(), {metaIsolationLevel, 100, Int32(c.expected), std::nullopt});
  }
}

TEST(MetaDataOptions, MissingOutputsFailAndWriteNothing) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // These options have both a value and a length to give, so leaving out either output must fail
  // and leave the other as it was. The two options that give just one of them are checked after
  // the loop.
  for (std::int32_t option :
       {metaCatalogName, metaSchemaName, metaDatabaseName, metaDatabaseVersion,
        metaSupportsTransaction, metaMaxObjectNameLength, metaMaxColumnsInTable,
        metaMaxColumnsInSelect, metaMaxRowSize, metaSqlEscapeChar, metaProcSupportsCursor,
        metaProcSupportsCursors, metaSupportsTransactions}) {
    // A single byte is enough despite the maximum of 100, because the call has to be refused
    // before anything is written.
    unsigned char value = kUntouched;
    std::int16_t length = kLengthUntouched;
    EXPECT_EQ(meta->GetOption(option, nullptr, 100, &length), SQL_ERROR) << option;
    EXPECT_EQ(length, kLengthUntouched) << option;
    EXPECT_EQ(meta->GetOption(option, &value, 100, nullptr), SQL_ERROR) << option;
    EXPECT_EQ(value, kUntouched) << option;
  }
  std::int16_t length = kLengthUntouched;
  // The isolation level reports no length, so only the missing value counts as an error. The quote
  // character below is the reverse: it writes no value, so the missing length is what fails.
  EXPECT_EQ(meta->GetOption(metaIsolationLevel, nullptr, 100, &length), SQL_ERROR);
  unsigned char value = kUntouched;
  EXPECT_EQ(meta->GetOption(metaObjectQuoteChar, &value, 100, nullptr), SQL_ERROR);
  EXPECT_EQ(value, kUntouched);
}

TEST(MetaDataOptions, VersionWithoutAServerIsEmptyWithTheReason) {
  // NewConnection gives an object that was not connected. The option still succeeds, as
  // CheckOption requires; the reason is found in the error text alone.
  auto conn = NewConnection();
  auto meta = MetaDataOf(conn.get());
  CheckOption(meta.get(), {3, 100, Bytes(""), 1});
  EXPECT_EQ(ErrorText(meta.get()), "No PPGconn Connection handle.");
}

// Every request that sends a statement, for the not-connected cases.
using Request = std::function<SQLResult(ISQLMetaData*, ISQLCursor**)>;

std::vector<std::pair<std::string, Request>> StatementRequests() {
  std::vector<std::pair<std::string, Request>> requests;
  // Every kind and the first number past them.
  for (std::int32_t type = objDatabases; type <= objUserTypes + 1; ++type) {
    requests.emplace_back(
        "getObjectList " + std::to_string(type),
        [type](ISQLMetaData* m, ISQLCursor** c) { return m->getObjectList(type, c); });
  }
  // The pattern holds a quote and a backslash, so the refusal is also tested with a text that
  // needs escaping.
  requests.emplace_back("getTables", [](ISQLMetaData* m, ISQLCursor** c) {
    return m->getTables("it's\\", tblTable, c);
  });
  requests.emplace_back("getProcedures", [](ISQLMetaData* m, ISQLCursor** c) {
    return m->getProcedures(nullptr, maskAny, c);
  });
  requests.emplace_back("getColumns", [](ISQLMetaData* m, ISQLCursor** c) {
    return m->getColumns("T", nullptr, colDefault, c);
  });
  requests.emplace_back("getIndices", [](ISQLMetaData* m, ISQLCursor** c) {
    return m->getIndices(nullptr, idxPrimary, c);
  });
  return requests;
}

void ExpectEveryRequestRefused(ISQLMetaData* meta) {
  for (const auto& [name, request] : StatementRequests()) {
    // The metadata object's own address serves as a pointer that is not null, so that the null
    // check below proves the call reset it.
    ISQLCursor* cursor = reinterpret_cast<ISQLCursor*>(meta);  // must be overwritten
    EXPECT_EQ(request(meta, &cursor), SQL_ERROR) << name;
    EXPECT_EQ(cursor, nullptr) << name;
    EXPECT_EQ(ErrorText(meta), "No PPGconn Connection handle.") << name;
  }
}

TEST(MetaDataRequests, FailWhenNeverConnected) {
  auto conn = NewConnection();
  auto meta = MetaDataOf(conn.get());
  ExpectEveryRequestRefused(meta.get());
}

TEST(MetaDataRequests, FailAfterDisconnect) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Shows that the same metadata object worked before the disconnect, so the refusals that follow
  // come from the disconnect and not from a connection that failed earlier.
  ASSERT_FALSE(ObjectList(meta.get(), objTables).empty());
  ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);
  ExpectEveryRequestRefused(meta.get());
}

TEST(MetaDataRequests, ProcedureParamsGiveSuccessAndNoCursorForAnyNames) {
  auto conn = NewConnection();
  auto meta = MetaDataOf(conn.get());
  // The connection was not opened, and still each call succeeds, so the names reach no server. For
  // the same reason this request is not in StatementRequests, where a refusal is expected.
  const char* names[][2] = {{nullptr, nullptr}, {"meta_add", "a"}, {"", "it's"}};
  for (const auto& n : names) {
    ISQLCursor* cursor = reinterpret_cast<ISQLCursor*>(meta.get());
    EXPECT_EQ(meta->getProcedureParams(n[0], n[1], &cursor), SQL_SUCCESS);
    EXPECT_EQ(cursor, nullptr);
  }
}

TEST(MetaDataRequests, AServerErrorIsReportedAndClearedByTheNextSuccess) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  Held<ISQLCursor> cursor;
  // A LIKE pattern may not end in its escape character.
  EXPECT_EQ(meta->getTables("%\\", maskAny, cursor.Out()), SQL_ERROR);
  // A failed request hands out no cursor.
  EXPECT_FALSE(cursor);
  EXPECT_THAT(ErrorText(meta.get()), ::testing::HasSubstr("LIKE pattern"));
  EXPECT_FALSE(Tables(meta.get(), "meta%", 0).empty());
  // Starts at 1, so the 0 expected below must have been written by the call.
  std::uint16_t length = 1;
  ASSERT_EQ(meta->getErrorMessageLen(&length), SQL_SUCCESS);
  EXPECT_EQ(length, 0);
}

// Bytes that are not UTF-8, the connection's encoding: the client library
// refuses a character cut short, and the library or the server refuses bytes
// that start none; the request fails with the reason.
TEST(MetaDataRequests, ATextOutsideTheEncodingFails) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // 0xC3 opens a two-byte character in UTF-8 and its second byte is absent here; 0xFF and 0xFE do
  // not occur in UTF-8 at all.
  const std::pair<const char*, const char*> cases[] = {
      {"meta\xC3", "incomplete multibyte character"},
      {"\xFF\xFE"
       "meta",
       ""},
  };
  for (const auto& [pattern, reason] : cases) {
    Held<ISQLCursor> cursor;
    EXPECT_EQ(meta->getProcedures(pattern, maskAny, cursor.Out()), SQL_ERROR);
    EXPECT_FALSE(cursor);
    EXPECT_THAT(ErrorText(meta.get()), ::testing::HasSubstr(reason));
    EXPECT_NE(ErrorText(meta.get()), "");
  }
  // The refused texts must leave the connection usable for the next request.
  EXPECT_FALSE(Tables(meta.get(), "meta%", 0).empty());
}

}  // namespace
}  // namespace bwk::test
