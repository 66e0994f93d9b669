// The process-wide table of client-library entry points. The driver never
// links libpq: the loader opens libpq.so.5 at run time and fills this table,
// and every other module calls the client library through it. Each slot has
// exactly the type that libpq-fe.h declares for the function of that name.
#ifndef BWK_LIBPQ_LIBPQ_ENTRIES_H
#define BWK_LIBPQ_LIBPQ_ENTRIES_H

#include <libpq-fe.h>

namespace bwk {

// PQnotifyFree is gone from current headers (it became PQfreemem); its slot
// keeps the historical signature and is never called.
using PQnotifyFreeFn = void (*)(PGnotify*);

#define BWK_LIBPQ_SLOT(name) decltype(&::name) name = nullptr;

// X-macro lists. BWK_LIBPQ_HISTORIC are the 70 historical names in their
// resolution order (PQnotifyFree handled apart); BWK_LIBPQ_MODERN are newer
// entry points the driver relies on.
// clang-format off
#define BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(X)                                         \
  X(PQconnectdb) X(PQsetdbLogin) X(PQconndefaults) X(PQconnectStart) X(PQconnectPoll)   \
  X(PQreset) X(PQresetStart) X(PQresetPoll) X(PQfinish) X(PQdb) X(PQuser) X(PQpass)    \
  X(PQhost) X(PQport) X(PQtty) X(PQoptions) X(PQstatus) X(PQerrorMessage)              \
  X(PQbackendPID) X(PQexec) X(PQresultStatus) X(PQresStatus) X(PQresultErrorMessage)   \
  X(PQntuples) X(PQnfields) X(PQbinaryTuples) X(PQfname) X(PQfnumber) X(PQftype)       \
  X(PQfsize) X(PQfmod) X(PQgetvalue) X(PQgetlength) X(PQgetisnull) X(PQcmdStatus)      \
  X(PQcmdTuples) X(PQoidValue) X(PQoidStatus) X(PQprint) X(PQclear)                    \
  X(PQmakeEmptyPGresult) X(PQsetnonblocking) X(PQisnonblocking) X(PQsendQuery)         \
  X(PQgetResult) X(PQconsumeInput) X(PQisBusy) X(PQflush) X(PQsocket)                  \
  X(PQrequestCancel) X(PQfn) X(PQnotifies)

#define BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(X)                                          \
  X(PQgetline) X(PQputline) X(PQgetlineAsync) X(PQputnbytes) X(PQendcopy) X(PQtrace)   \
  X(PQuntrace) X(lo_creat) X(lo_import) X(lo_export) X(lo_open) X(lo_write)            \
  X(lo_read) X(lo_lseek) X(lo_tell) X(lo_close) X(lo_unlink)

#define BWK_LIBPQ_MODERN(X)                                                             \
  X(PQserverVersion) X(PQlibVersion) X(PQftable) X(PQftablecol) X(PQescapeStringConn)  \
  X(PQparameterStatus) X(PQconnectdbParams) X(PQfreemem) X(PQsetSingleRowMode)         \
  X(PQtransactionStatus) X(PQsetNoticeProcessor) X(PQputCopyEnd) X(PQgetCopyData)

// Entry points the driver calls only when the library has them: the slots
// may be null after a successful load and are tested before every call.
#define BWK_LIBPQ_OPTIONAL(X) X(lo_lseek64) X(lo_tell64)

// The entry points the driver calls. A library that lacks any of them is not
// loaded, so after a successful load these slots are never null; every other
// slot may be null and must be tested before a call.
#define BWK_LIBPQ_CALLED(X)                                                             \
  X(PQconnectdb) X(PQconnectdbParams) X(PQstatus) X(PQerrorMessage) X(PQfinish)        \
  X(PQexec) X(PQresultStatus) X(PQresultErrorMessage) X(PQntuples) X(PQnfields)        \
  X(PQfname) X(PQftype) X(PQfsize) X(PQfmod) X(PQgetvalue) X(PQgetisnull)              \
  X(PQgetlength) X(PQcmdTuples) X(PQcmdStatus) X(PQclear) X(lo_open) X(lo_lseek)       \
  X(lo_tell) X(lo_read) X(lo_close) X(PQserverVersion) X(PQftable) X(PQftablecol)      \
  X(PQescapeStringConn) X(PQparameterStatus) X(PQfreemem) X(PQtransactionStatus)     \
  X(PQsetNoticeProcessor) X(PQgetResult) X(PQputCopyEnd) X(PQgetCopyData)
// clang-format on

struct LibpqEntries {
  BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(BWK_LIBPQ_SLOT)
  PQnotifyFreeFn PQnotifyFree = nullptr;
  BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(BWK_LIBPQ_SLOT)
  BWK_LIBPQ_MODERN(BWK_LIBPQ_SLOT)
  BWK_LIBPQ_OPTIONAL(BWK_LIBPQ_SLOT)
};

#undef BWK_LIBPQ_SLOT

// The table itself. All slots are null while the library is not loaded.
extern LibpqEntries Libpq;

}  // namespace bwk

#endif  // BWK_LIBPQ_LIBPQ_ENTRIES_H
