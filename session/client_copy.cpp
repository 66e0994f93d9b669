#include "session/client_copy.h"

namespace bwk {
namespace {

// Ends one copy of the status `status`. False when the connection failed.
bool EndOneCopy(PGconn* conn, ExecStatusType status) {
  if (status == PGRES_COPY_OUT) {
    char* data = nullptr;
    int got;
    while ((got = Libpq.PQgetCopyData(conn, &data, /*async=*/0)) > 0) Libpq.PQfreemem(data);
    return got == -1;
  }
  // Copy in (or both): the server ends the statement with this text as its
  // error, and skips the rest of the statement text.
  return Libpq.PQputCopyEnd(conn, std::string(kClientCopyText).c_str()) == 1;
}

bool IsCopy(ExecStatusType status) {
  return status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH;
}

}  // namespace

Status EndClientCopy(PGconn* conn, ResultPtr started) {
  ExecStatusType status = Libpq.PQresultStatus(started.get());
  started.reset();
  // A statement text may start several copies; each result after the first
  // copy's end may begin another.
  while (IsCopy(status) && EndOneCopy(conn, status)) {
    status = PGRES_COMMAND_OK;
    while (ResultPtr next{Libpq.PQgetResult(conn)}) {
      ExecStatusType nextStatus = Libpq.PQresultStatus(next.get());
      if (IsCopy(nextStatus)) {
        status = nextStatus;
        break;
      }
    }
  }
  return Status::Error(std::string(kClientCopyText));
}

}  // namespace bwk
