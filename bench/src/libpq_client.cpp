// Raw libpq: PQexec, then PQgetvalue and the cheapest correct conversion of
// each value text.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/src/catalogue_sql.h"
#include "bench/src/client.h"
#include "bench/src/decimal.h"
#include "bench/src/settings.h"
#include "bench/src/text_values.h"
#include "bench/src/workloads.h"

namespace bwk::bench {
namespace {

// Server type oids of the integer columns in catalogue results.
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Chunked-rows mode is in client libraries 17 and later, newer than the
// headers the bench is built with: looked up in the library loaded.
using SetChunkedRowsMode = int (*)(PGconn*, int);
// Stands in for the status that marks a chunk of rows, which the headers here may not define. In
// libpq's result enum it is the value right after PGRES_PIPELINE_ABORTED, so 11 + 1 = 12.
constexpr int kTuplesChunk = PGRES_PIPELINE_ABORTED + 1;

class LibpqClient final : public Client {
 public:
  LibpqClient(LibpqRead read, bool keyPrepared)
      : read_(read),
        keyPrepared_(keyPrepared),
        conn_(PQconnectdb(CurrentSettings().LibpqConnInfo().c_str())) {
    // A constructor that throws gets no destructor call, so the failure paths here call PQfinish
    // themselves. The message is copied first because PQerrorMessage points into the connection
    // that PQfinish frees.
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string message = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw std::runtime_error("libpq: connect: " + message);
    }
    if (read_ == LibpqRead::kChunked) {
      // A null result means the loaded library lacks the function. It is looked up in chunked mode
      // alone, so the other modes also work with an older library.
      setChunked_ =
          reinterpret_cast<SetChunkedRowsMode>(dlsym(RTLD_DEFAULT, "PQsetChunkedRowsMode"));
      if (!setChunked_) {
        PQfinish(conn_);
        throw std::runtime_error("libpq: this client library has no chunked-rows mode");
      }
    }
  }
  ~LibpqClient() override { PQfinish(conn_); }

  void ReadRows(const char* sql, Digest& digest) override {
    if (read_ == LibpqRead::kWhole) {
      Result result = Rows(sql);
      ParseRows(result.get(), digest);
      return;
    }
    // The streaming mode can be chosen only between sending the query and the first PQgetResult.
    // That is why the query goes out with PQsendQuery here and not with PQexec.
    if (!PQsendQuery(conn_, sql))
      throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_));
    int set =
        read_ == LibpqRead::kChunked ? setChunked_(conn_, ChunkRows()) : PQsetSingleRowMode(conn_);
    if (set != 1) throw std::runtime_error("libpq: the streaming mode was refused");
    std::string error;
    // The loop runs until PQgetResult returns null, since the connection takes no new command
    // before that. A failed result is therefore remembered and thrown after the loop. Rows arrive
    // as single-tuple or chunk results, and a closing PGRES_TUPLES_OK without rows ends a
    // successful query, so that one is not parsed.
    while (PGresult* r = PQgetResult(conn_)) {
      Result result(r, &PQclear);
      int status = PQresultStatus(r);
      if (status == PGRES_SINGLE_TUPLE || status == kTuplesChunk) {
        ParseRows(r, digest);
      } else if (status != PGRES_TUPLES_OK) {
        error = PQresultErrorMessage(r);
      }
    }
    if (!error.empty()) throw std::runtime_error("libpq: " + error);
  }

  // In mode libpq-prepared (or with BWK_BENCH_LIBPQ_PREPARED set), through a
  // statement prepared once on the connection (PQprepare, then
  // PQexecPrepared): the server's floor for a query run again. Else with
  // PQexecParams, through the unnamed statement.
  void ReadRowByKey(std::int32_t key, Digest& digest) override {
    const std::string text = std::to_string(key);
    // The parameter is passed as text, with null type, length and format arrays, so the server
    // infers its type from the query. The array points into `text`, which has to live until the
    // execution returns.
    const char* values[] = {text.c_str()};
    // The environment is read once per process, at the first call, so a later change of the
    // variable has no effect.
    static const bool kAlwaysPrepared = std::getenv("BWK_BENCH_LIBPQ_PREPARED") != nullptr;
    if (!keyPrepared_ && !kAlwaysPrepared) {
      Result result(PQexecParams(conn_, kKeyQueryNumbered, 1, nullptr, values, nullptr, nullptr, 0),
                    &PQclear);
      ParseRows(Checked(std::move(result)).get(), digest);
      return;
    }
    if (!prepared_) {
      Result made(PQprepare(conn_, "by_key", kKeyQueryNumbered, 1, nullptr), &PQclear);
      if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        throw std::runtime_error(std::string("libpq: ") + PQresultErrorMessage(made.get()));
      }
      // Set after the server has accepted the statement, so a failed PQprepare is tried again at
      // the next call, while a second prepare of the same name on this connection would be an
      // error.
      prepared_ = true;
    }
    Result result(PQexecPrepared(conn_, "by_key", 1, values, nullptr, nullptr, 0), &PQclear);
    ParseRows(Checked(std::move(result)).get(), digest);
  }

  // Takes a whole result, a chunk or a single row alike, because it loops over whatever PQntuples
  // reports. Columns are read by fixed position, so the query has to select them in the order of
  // the indices below; the check covers their number and not their names or types.
  void ParseRows(const PGresult* r, Digest& digest) {
    if (PQnfields(r) != kColumnCount) throw std::runtime_error("libpq: not the bench table");
    Row row;
    const int count = PQntuples(r);
    for (int i = 0; i < count; ++i) {
      row.id = ParseInt32(Text(r, i, 0));
      row.qty = ParseInt32(Text(r, i, 1));
      row.big = ParseInt64(Text(r, i, 2));
      row.price = ParseDecimal(Text(r, i, 3));
      row.score = ParseDouble(Text(r, i, 4));
      row.created = ParseTimeStamp(Text(r, i, 5));
      CopyText(row.name, sizeof row.name, Text(r, i, 6));
      // PQgetvalue gives an empty string for a null as well, so the flag is what tells the two
      // apart. `row` is reused, and on a null `row.note` still holds the text of an earlier row.
      row.noteIsNull = PQgetisnull(r, i, 7);
      if (!row.noteIsNull) CopyText(row.note, sizeof row.note, Text(r, i, 7));
      digest.Add(row);
    }
  }

  void ListTables(const char* pattern, Digest& digest) override {
    ReadCatalogue(TablesQuery(Escaped(pattern)), kTableNameColumn, digest);
  }

  void ListColumns(const char* pattern, Digest& digest) override {
    ReadCatalogue(ColumnsQuery(Escaped(pattern)), kColumnNameColumn, digest);
  }

  void ListIndices(const char* pattern, Digest& digest) override {
    ReadCatalogue(IndicesQuery(Escaped(pattern)), kIndexNameColumn, digest, kIndexColumnColumn);
  }

  int BackendPid() override { return PQbackendPID(conn_); }

 private:
  // The view points into the result's own memory and is valid until that result is cleared.
  static std::string_view Text(const PGresult* r, int row, int column) {
    return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
  }

  Result Rows(const char* sql) { return Checked(Result(PQexec(conn_, sql), &PQclear)); }

  // Takes the result over and hands it back if it holds rows. Otherwise the message is copied into
  // the exception and the result is freed on the way out. A command that returns no rows counts as
  // a failure too.
  static Result Checked(Result result) {
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
      throw std::runtime_error(std::string("libpq: ") + PQresultErrorMessage(result.get()));
    }
    return result;
  }

  std::string Escaped(const char* text) {
    // Escaping can double each byte, and a NUL follows, hence 2n + 1 bytes. Halving that size
    // gives n back: for "ab" the buffer has 5 bytes and 5 / 2 = 2 is the input length. The resize
    // then cuts the buffer to the length written. The connection is needed because escaping
    // depends on its encoding and string settings.
    std::string out(2 * std::char_traits<char>::length(text) + 1, '\0');
    int error = 0;
    out.resize(PQescapeStringConn(conn_, out.data(), text, out.size() / 2, &error));
    if (error) throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(conn_));
    return out;
  }

  // Every value by its column's type: integers converted, the rest copied.
  void ReadCatalogue(const std::string& sql, int nameColumn, Digest& digest,
                     int secondNameColumn = -1) {
    Result result = Rows(sql.c_str());
    const PGresult* r = result.get();
    const int columns = PQnfields(r);
    const int count = PQntuples(r);
    char text[kNoteCapacity];
    std::int32_t number = 0;
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < columns; ++c) {
        // Nulls are skipped before the type is looked at, as they have no text to convert.
        if (PQgetisnull(r, i, c)) continue;
        const Oid type = PQftype(r, c);
        if (type == kInt2Oid || type == kInt4Oid) {
          number = ParseInt32(Text(r, i, c));
        } else if (type == kOidOid) {
          // An oid is unsigned and may exceed the range of int32, so it is parsed as 64 bits and
          // then narrowed. For example, 3000000000 becomes -1294967296.
          number = static_cast<std::int32_t>(ParseInt64(Text(r, i, c)));
        } else {
          CopyText(text, sizeof text, Text(r, i, c));
        }
        Consume(text);
        Consume(&number);
      }
      digest.AddText(Text(r, i, nameColumn));
      // The default of -1 means no second name, because 0 is a valid column here.
      if (secondNameColumn >= 0) digest.AddText(Text(r, i, secondNameColumn));
    }
  }

  LibpqRead read_;
  bool keyPrepared_;
  PGconn* conn_;
  bool prepared_ = false;  // the statement of ReadRowByKey, when prepared
  SetChunkedRowsMode setChunked_ = nullptr;
};

}  // namespace

std::unique_ptr<Client> ConnectLibpq(LibpqRead read, bool keyPrepared) {
  return std::make_unique<LibpqClient>(read, keyPrepared);
}

}  // namespace bwk::bench
