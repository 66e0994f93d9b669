// The sample database that dbxsql loads into its throwaway server.
#ifndef BWK_TOOLS_DBXSQL_SAMPLE_DATABASE_H
#define BWK_TOOLS_DBXSQL_SAMPLE_DATABASE_H

namespace bwk::dbxsql {

// The name of the sample database.
inline constexpr const char* kSampleDatabase = "sample";

// The statements that fill it (sample_database.sql, built in).
extern const char* const kSampleDatabaseSql;

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_SAMPLE_DATABASE_H
