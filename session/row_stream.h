// A statement's rows streamed by the client library as they arrive, a chunk
// or a single row at a time, instead of the whole result at once. No server
// object and no transaction of the driver's own: the statement runs as it
// would whole, and the stream holds the server connection until its last row
// has arrived.
#ifndef BWK_SESSION_ROW_STREAM_H
#define BWK_SESSION_ROW_STREAM_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/status.h"
#include "convert/parameter_markers.h"
#include "convert/parameter_value.h"
#include "session/run_query.h"

namespace bwk {

class ServerSession;

class RowStream {
 public:
  explicit RowStream(ServerSession& session) : session_(session) {}
  // Releasing a stream before its end lets the statement finish: see Drain.
  ~RowStream();
  RowStream(const RowStream&) = delete;
  RowStream& operator=(const RowStream&) = delete;

  // True when `sql`, read with `syntax`, can be streamed: one statement
  // (several in one text are read whole, as the client library reports only
  // the last one's rows).
  static bool Applies(const std::string& sql, MarkerSyntax syntax);

  // Sends `sql` with `values` for its numbered markers $1 ... $n (none when
  // empty), asking for chunks of `chunkRows` rows where the client library
  // has chunked-rows mode and `chunkRows` > 1, else for single rows. From
  // then on the stream holds the session's connection. Fails when the
  // statement cannot be sent.
  Status Start(const std::string& sql, const std::vector<const ParameterValue*>& values,
               int chunkRows);

  enum class Step { kRows, kEnd };
  // The next batch of rows (kRows, `batch` set, possibly with no row), the
  // end of the rows (kEnd: every row arrived), or a failure (the server's or
  // the client library's text). After the end or a failure every later call
  // answers the same.
  Result<Step> Next(ResultPtr& batch);

  // Called by the session before anything else runs on its connection:
  // reads every row still to come into this stream's memory, so that the
  // cursor over it stays complete, and gives the connection back.
  void Settle() noexcept;

  // Called by the session before it closes its server connection: the
  // statement still runs to its end (see Drain) unless it began inside a
  // transaction block, which the close rolls back whatever the statement
  // does; the rows not yet received are lost, and reading past those
  // already here fails.
  void Cut() noexcept;

  bool HoldsConnection() const { return live_; }

 private:
  // One result from the server; ends the stream on the last or on failure.
  Result<Step> Receive(ResultPtr& batch);
  // Ends the stream with `failure`, which every later Next answers.
  Status Fail(Status failure);
  // Reads what the server still sends and gives the connection back.
  void Finish() noexcept;
  // Releases the connection before the end without undoing anything: the
  // statement runs to its end on the server and its remaining rows are
  // read and dropped, never converted. Cancelling instead would roll back
  // whatever the statement did (a function it calls may write), after the
  // host was told it succeeded; nothing on the client tells a statement
  // that only reads. Its late failure, if any, has no reader and is dropped.
  void Drain() noexcept;
  // Appends a batch read while settling; single rows are packed into one
  // result, as a result per row would cost far more memory than the row.
  void Keep(ResultPtr batch);

  ServerSession& session_;
  PGconn* conn_ = nullptr;
  std::uint64_t generation_ = 0;
  bool live_ = false;  // the statement still sends rows on the connection
  bool singleRows_ = false;
  // Began inside a transaction block: closing the connection rolls its
  // work back anyway, so a close need not wait for its end.
  bool inTransactionBlock_ = false;
  std::deque<ResultPtr> pending_;  // rows read by Settle, not yet handed out
  // What follows pending_ once not live: the end (success) or the failure.
  Status outcome_;
};

}  // namespace bwk

#endif  // BWK_SESSION_ROW_STREAM_H
