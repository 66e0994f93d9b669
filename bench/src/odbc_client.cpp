// psqlODBC through unixODBC: SQLExecDirect, SQLFetch and SQLGetData into the
// same C types; SQLTables and SQLColumns for the catalogue. Numeric values
// come as text and go through the same conversion as libpq's.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bench/src/client.h"
#include "bench/src/decimal.h"
#include "bench/src/settings.h"
#include "bench/src/workloads.h"

// The ODBC headers define SQL_SUCCESS and SQL_ERROR as macros, which would
// break the constants of those names in dbxpress.h: they come last, and
// below them the names are ODBC's.
// clang-format off
#include <sql.h>
#include <sqlext.h>
// clang-format on

namespace bwk::bench {
namespace {

// Collects the diagnostic records of a handle, which ODBC numbers from 1, until a call returns
// something other than SQL_SUCCESS. A state is five characters and a NUL, hence the 6 bytes. Each
// record adds "STATE message; ", and a handle without records gives an empty string.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLCHAR state[6];
  SQLCHAR message[512];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message,
                                        &length) == SQL_SUCCESS;
       ++i) {
    text +=
        std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message) + "; ";
  }
  return text;
}

// Stricter than SQL_SUCCEEDED: SQL_SUCCESS_WITH_INFO throws as well. A text cut off by SQLGetData
// is reported that way, so a value too long for its buffer becomes an error and does not enter a
// digest shortened. `handle` has to be the one that holds the diagnostics, which for an allocation
// is the parent.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (rc != SQL_SUCCESS) {
    throw std::runtime_error(std::string("odbc: ") + what + " returned " + std::to_string(rc) +
                             ": " + Diagnostics(type, handle));
  }
}

// ODBC gives the fraction in nanoseconds. The integer division drops what is below a millisecond:
// 123456000 becomes 123, and 999999000 becomes 999 without carrying into the seconds.
TSQLTimeStamp ToTimeStamp(const SQL_TIMESTAMP_STRUCT& t) {
  constexpr SQLUINTEGER kNanosecondsPerMillisecond = 1000000;
  return TSQLTimeStamp{
      t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction / kNanosecondsPerMillisecond};
}

class OdbcClient final : public Client {
 public:
  OdbcClient() {
    // Without an environment there is no handle to ask for diagnostics, so this failure has a
    // fixed message and does not go through Check.
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_) != SQL_SUCCESS) {
      throw std::runtime_error("odbc: no environment handle");
    }
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    Check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env_, "SQLSetEnvAttr");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_, "SQLAllocHandle");
    std::string text = CurrentSettings().OdbcConnectionString();
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Connecting may succeed with information attached, which Check alone would turn into an
    // exception, so it is called here for real failures only.
    if (!SQL_SUCCEEDED(rc)) Check(rc, SQL_HANDLE_DBC, dbc_, "SQLDriverConnect");
    connected_ = true;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
  }
  ~OdbcClient() override {
    // Handles go in the reverse order of their creation: ODBC refuses to free a connection handle
    // while it is connected, or an environment that still has connections.
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    if (connected_) SQLDisconnect(dbc_);
    if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  void ReadRows(const char* sql, Digest& digest) override {
    StatementCheck(SQLExecDirect(stmt_, Text(sql), SQL_NTS), "SQLExecDirect");
    ReadResult(digest);
  }

  // The key bound as an input parameter, then the same direct execution.
  void ReadRowByKey(std::int32_t key, Digest& digest) override {
    // The parameter is bound by address and read during SQLExecDirect, so `value` has to stay
    // alive and unchanged until then.
    SQLINTEGER value = key;
    StatementCheck(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                    &value, 0, nullptr),
                   "SQLBindParameter");
    StatementCheck(SQLExecDirect(stmt_, Text(kKeyQuery), SQL_NTS), "SQLExecDirect");
    ReadResult(digest);
    // The statement is shared with the other calls, and closing the cursor in ReadResult does not
    // remove bindings. Without this reset it would keep a pointer to a local variable that no
    // longer exists.
    StatementCheck(SQLFreeStmt(stmt_, SQL_RESET_PARAMS), "SQLFreeStmt");
  }

  // Expects an executed statement and reads it to the end, then closes the cursor so that the
  // statement can be executed again. Columns are fetched by fixed position, so their number is
  // checked first.
  void ReadResult(Digest& digest) {
    SQLSMALLINT columns = 0;
    StatementCheck(SQLNumResultCols(stmt_, &columns), "SQLNumResultCols");
    if (columns != kColumnCount) throw std::runtime_error("odbc: not the bench table");
    Row row;
    char price[64];
    SQL_TIMESTAMP_STRUCT created;
    SQLLEN length[kColumnCount] = {};
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt_)) == SQL_SUCCESS) {
      // One after another: ODBC reads columns in increasing order.
      SQLRETURN failed = SQL_SUCCESS;
      failed |= SQLGetData(stmt_, 1, SQL_C_SLONG, &row.id, 0, &length[0]);
      failed |= SQLGetData(stmt_, 2, SQL_C_SLONG, &row.qty, 0, &length[1]);
      failed |= SQLGetData(stmt_, 3, SQL_C_SBIGINT, &row.big, 0, &length[2]);
      failed |= SQLGetData(stmt_, 4, SQL_C_CHAR, price, sizeof price, &length[3]);
      failed |= SQLGetData(stmt_, 5, SQL_C_DOUBLE, &row.score, 0, &length[4]);
      failed |= SQLGetData(stmt_, 6, SQL_C_TYPE_TIMESTAMP, &created, 0, &length[5]);
      failed |= SQLGetData(stmt_, 7, SQL_C_CHAR, row.name, sizeof row.name, &length[6]);
      failed |= SQLGetData(stmt_, 8, SQL_C_CHAR, row.note, sizeof row.note, &length[7]);
      StatementCheck(failed, "SQLGetData");
      // For character data the length excludes the NUL, so it bounds the text of the price
      // exactly.
      row.price = ParseDecimal({price, static_cast<std::size_t>(length[3])});
      row.created = ToTimeStamp(created);
      row.noteIsNull = length[7] == SQL_NULL_DATA;
      digest.Add(row);
    }
    // The loop also stops at an error or at a success with information, and both throw here.
    // SQL_NO_DATA is the ordinary end.
    if (rc != SQL_NO_DATA) StatementCheck(rc, "SQLFetch");
    StatementCheck(SQLFreeStmt(stmt_, SQL_CLOSE), "SQLFreeStmt");
  }

  void ListTables(const char* pattern, Digest& digest) override {
    // The type filter leaves out views and other kinds of relations. It is an array and not a
    // literal because ODBC takes its strings as non-const pointers.
    SQLCHAR table[] = "TABLE";
    StatementCheck(SQLTables(stmt_, nullptr, 0, nullptr, 0, Text(pattern), SQL_NTS, table, SQL_NTS),
                   "SQLTables");
    ReadCatalogue(3, digest);  // TABLE_NAME
  }

  void ListColumns(const char* pattern, Digest& digest) override {
    StatementCheck(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text(pattern), SQL_NTS, nullptr, 0),
                   "SQLColumns");
    ReadCatalogue(4, digest);  // COLUMN_NAME
  }

  // Rows of the index keys; a table statistics row, which names no index,
  // is read but not digested.
  void ListIndices(const char* pattern, Digest& digest) override {
    StatementCheck(SQLStatistics(stmt_, nullptr, 0, nullptr, 0, Text(pattern), SQL_NTS,
                                 SQL_INDEX_ALL, SQL_QUICK),
                   "SQLStatistics");
    ReadCatalogue(6, digest, 9);  // INDEX_NAME, COLUMN_NAME
  }

  int BackendPid() override {
    SQLCHAR sql[] = "select pg_backend_pid()";
    StatementCheck(SQLExecDirect(stmt_, sql, SQL_NTS), "SQLExecDirect");
    StatementCheck(SQLFetch(stmt_), "SQLFetch");
    SQLINTEGER pid = 0;
    SQLLEN length = 0;
    StatementCheck(SQLGetData(stmt_, 1, SQL_C_SLONG, &pid, 0, &length), "SQLGetData");
    // The single row has been read but the cursor is still open, and it has to be closed before
    // the shared statement runs anything else.
    StatementCheck(SQLFreeStmt(stmt_, SQL_CLOSE), "SQLFreeStmt");
    return pid;
  }

 private:
  // ODBC declares its input strings as non-const unsigned characters, so the casts only adapt the
  // type. No copy is made, and the caller's text has to outlive the call.
  static SQLCHAR* Text(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
  }

  void StatementCheck(SQLRETURN rc, const char* what) { Check(rc, SQL_HANDLE_STMT, stmt_, what); }

  // Every value: integer columns as integers, the rest as text.
  void ReadCatalogue(SQLUSMALLINT nameColumn, Digest& digest, SQLUSMALLINT secondNameColumn = 0) {
    SQLSMALLINT columns = 0;
    StatementCheck(SQLNumResultCols(stmt_, &columns), "SQLNumResultCols");
    SQLSMALLINT cTypes[64];
    // Checked before the loop below fills the fixed array, which has one entry for each column.
    if (columns > 64) throw std::runtime_error("odbc: too many catalogue columns");
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      SQLCHAR name[128];
      SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      StatementCheck(SQLDescribeCol(stmt_, c, name, sizeof name, &nameLength, &sqlType, &size,
                                    &digits, &nullable),
                     "SQLDescribeCol");
      cTypes[c - 1] = sqlType == SQL_INTEGER || sqlType == SQL_SMALLINT ? SQL_C_SLONG : SQL_C_CHAR;
    }
    char text[kNoteCapacity];
    char name[kNoteCapacity];
    char secondName[kNoteCapacity];
    std::int32_t number = 0;
    SQLLEN length = 0;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt_)) == SQL_SUCCESS) {
      bool named = true;
      for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        // The names get buffers of their own because they are digested after the whole row has
        // been read, and the other text columns overwrite `text` one after another. An integer
        // column writes to `number` and leaves `out` as it was.
        char* out = c == nameColumn ? name : c == secondNameColumn ? secondName : text;
        SQLRETURN got = cTypes[c - 1] == SQL_C_SLONG
                            ? SQLGetData(stmt_, c, SQL_C_SLONG, &number, 0, &length)
                            : SQLGetData(stmt_, c, SQL_C_CHAR, out, kNoteCapacity, &length);
        StatementCheck(got, "SQLGetData");
        // A null name is noted and the loop goes on, so the remaining columns of that row are
        // still fetched and its cost is counted like that of the others.
        if (c == nameColumn && length == SQL_NULL_DATA) named = false;
        Consume(out);
        Consume(&number);
      }
      if (!named) continue;
      digest.AddText(name);
      if (secondNameColumn) digest.AddText(secondName);
    }
    if (rc != SQL_NO_DATA) StatementCheck(rc, "SQLFetch");
    StatementCheck(SQLFreeStmt(stmt_, SQL_CLOSE), "SQLFreeStmt");
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  // One statement serves every call, so each operation has to close its cursor before the next one
  // executes.
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  // Kept apart from `dbc_`, since a connection handle exists before SQLDriverConnect succeeds and
  // SQLDisconnect applies to an open connection.
  bool connected_ = false;
};

}  // namespace

std::unique_ptr<Client> ConnectOdbc() {
  return std::make_unique<OdbcClient>();
}

}  // namespace bwk::bench
