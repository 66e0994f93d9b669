// The three ways of reading the server that the benchmarks compare: raw
// libpq, the driver through its interfaces, psqlODBC through unixODBC. Each
// client holds one open connection and reads every value it is given into
// the same C types.
#ifndef BWK_BENCH_CLIENT_H
#define BWK_BENCH_CLIENT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bench/src/row.h"

namespace bwk::bench {

class Client {
 public:
  virtual ~Client() = default;

  // Runs a query over the bench table's columns (in their order) and reads
  // every value of every row into a Row, which it adds to `digest`.
  virtual void ReadRows(const char* sql, Digest& digest) = 0;
  // The same for kKeyQuery, the row of one key, with the key sent as a
  // statement parameter (an int4), as each client's interface passes one.
  virtual void ReadRowByKey(std::int32_t key, Digest& digest) = 0;
  // Lists the tables whose names match `pattern`, reading every value of
  // every row; each table name goes into `digest`.
  virtual void ListTables(const char* pattern, Digest& digest) = 0;
  // Lists the columns of the tables whose names match `pattern`, reading
  // every value of every row; each column name goes into `digest`.
  virtual void ListColumns(const char* pattern, Digest& digest) = 0;
  // Lists the key columns of the indexes of the tables whose names match
  // `pattern`, reading every value of every row; each row's index name and
  // column name go into `digest`.
  virtual void ListIndices(const char* pattern, Digest& digest) = 0;
  // The process id of the server backend that serves this connection.
  virtual int BackendPid() = 0;
};

enum class Mode {
  kLibpq,
  kDriver,
  kOdbc,
  kLibpqSingleRow,
  kLibpqChunked,
  kDriverStream,
  kLibpqPrepared
};
// The clients of every workload.
inline constexpr Mode kModes[] = {Mode::kLibpq, Mode::kDriver, Mode::kOdbc};
// Rows as they arrive, for the bulk read only: libpq's single-row and
// chunked-rows modes (the latter needs client library 17 or later) and the
// driver's streaming cursor (command option 64).
inline constexpr Mode kStreamModes[] = {Mode::kLibpqSingleRow, Mode::kLibpqChunked,
                                        Mode::kDriverStream};
// libpq with the point query's statement prepared once on the connection,
// for the point queries with the key as a parameter only: the server's floor
// for a query run again.
inline constexpr Mode kPreparedMode = Mode::kLibpqPrepared;

// "libpq", "driver", "odbc", "libpq-single", "libpq-chunked",
// "driver-stream" or "libpq-prepared".
std::string_view ModeName(Mode mode);
// The mode of a name; throws std::runtime_error for an unknown one.
Mode ModeNamed(std::string_view name);

// A connected client of the mode, with the settings of this process.
std::unique_ptr<Client> Connect(Mode mode);

// Rows a chunk in the chunked modes and the driver's streaming cursor:
// BWK_BENCH_CHUNK_ROWS, else 1000.
int ChunkRows();

enum class LibpqRead { kWhole, kSingleRow, kChunked };
std::unique_ptr<Client> ConnectLibpq(LibpqRead read = LibpqRead::kWhole, bool keyPrepared = false);
// With `chunkRows` > 0, ReadRows streams (command option 64).
std::unique_ptr<Client> ConnectDriver(int chunkRows = 0);
std::unique_ptr<Client> ConnectOdbc();

}  // namespace bwk::bench

#endif  // BWK_BENCH_CLIENT_H
