// What the metadata tests share: databases holding a small schema made for
// them, connections to those databases, and metadata cursors read into rows.
#ifndef BWK_TESTS_INTEGRATION_METADATA_SUPPORT_H
#define BWK_TESTS_INTEGRATION_METADATA_SUPPORT_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "tests/support/host.h"

namespace bwk::test {

// The database the metadata tests list, and one whose name holds a quote
// and a backslash; both hold the same schema.
inline const std::string kMetaDatabase = "bwk_meta";
inline const std::string kQuotedDatabase = "bwk_meta'q\\b";

// Makes `database` with the schema unless it exists. The schema is built
// under a temporary name and renamed when complete, so a database of that
// name always holds all of it.
void EnsureMetaDatabase(const std::string& database);

// Makes `database` unless it exists, with the statements `schema` gives for
// the server's version number (PQserverVersion), run past the driver. The
// role meta_group (no login) exists afterwards.
void EnsureDatabase(const std::string& database,
                    const std::function<std::vector<std::string>(int)>& schema);

// A connection as the superuser to `database`, which EnsureMetaDatabase made.
Held<ISQLConnection> ConnectMeta(const std::string& database = kMetaDatabase);
// A connection as the superuser to a database that exists.
Held<ISQLConnection> ConnectDatabase(const std::string& database);
Held<ISQLMetaData> MetaDataOf(ISQLConnection* conn);

// One row of a metadata cursor: value texts by column name in capitals.
using Row = std::map<std::string, std::string>;

// The cursor's column names, in capitals.
std::vector<std::string> ColumnNames(ISQLCursor* cursor);
std::vector<Row> ReadRows(ISQLCursor* cursor);
// The values of one column over all rows.
std::vector<std::string> Column(const std::vector<Row>& rows, const std::string& name);

// The requests, which must succeed and give a cursor, read into rows.
std::vector<Row> ObjectList(ISQLMetaData* meta, std::int32_t type);
std::vector<Row> Tables(ISQLMetaData* meta, const char* pattern, std::uint32_t mask);
std::vector<Row> Procedures(ISQLMetaData* meta, const char* pattern, std::uint32_t mask);
std::vector<Row> Columns(ISQLMetaData* meta, const char* table, const char* column,
                         std::uint32_t mask);
std::vector<Row> Indices(ISQLMetaData* meta, const char* table, std::uint32_t mask);

// Runs a query on `database` through libpq, past the driver; row 0, column 0.
std::string SideValue(const std::string& database, const std::string& sql);
void SideExec(const std::string& database, const std::string& sql);

// The server's major release, read through the driver (metadata option 3).
int ServerMajor(ISQLMetaData* meta);

}  // namespace bwk::test

#endif  // BWK_TESTS_INTEGRATION_METADATA_SUPPORT_H
