// Reading a query's rows in chunks through a server-side cursor, so that a
// result of any size holds only one chunk in memory. Opt-in per command.
#ifndef BWK_SESSION_CHUNKED_FETCH_H
#define BWK_SESSION_CHUNKED_FETCH_H

#include <cstdint>
#include <string>

#include "session/run_query.h"
#include "session/server_session.h"

namespace bwk {

class ChunkedFetch {
 public:
  // True when `sql` is a single query a server-side cursor can be declared
  // for (it begins with SELECT, WITH, VALUES or TABLE).
  static bool Applies(const std::string& sql);

  // Declares the cursor (inside a transaction of its own when the host has
  // none) and fetches the first chunk into `first`. `values` are the
  // parameter values of the markers $1 ... $n of `sql`, if any. False with
  // `error` set when the server refuses; the own transaction is then rolled
  // back.
  bool Open(ServerSession& connection, const std::string& sql, std::int32_t chunkRows,
            ResultPtr& first, std::string& error,
            const std::vector<const ParameterValue*>& values = {});

  // The next chunk; an empty result once the rows are exhausted, after which
  // the cursor and the own transaction are closed. False with `error` set
  // when the server refuses.
  bool Next(ServerSession& connection, ResultPtr& chunk, std::string& error);

  // Ends the own transaction if the rows were not read to the end.
  void Abandon(ServerSession& connection);

 private:
  void Finish(ServerSession& connection, bool cursorAlive);

  std::string name_;
  std::int32_t chunkRows_ = 0;
  std::uint64_t generation_ = 0;  // the server connection the cursor lives on
  bool ownTransaction_ = false;
  bool open_ = false;
};

}  // namespace bwk

#endif  // BWK_SESSION_CHUNKED_FETCH_H
