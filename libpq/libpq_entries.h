// The process-wide table of client-library entry points. The driver never
// links libpq: the loader opens libpq.so.5 at run time and fills this table,
// and every other module calls the client library through it. Each slot has
// exactly the type that libpq-fe.h declares for the function of that name.
#ifndef BWK_LIBPQ_LIBPQ_ENTRIES_H
#define BWK_LIBPQ_LIBPQ_ENTRIES_H

#include <libpq-fe.h>

// The 64-bit large-object calls pass offsets as pg_int64; a header
// configured for another platform would make them a narrower type.
static_assert(sizeof(pg_int64) == 8, "libpq-fe.h's pg_int64 must be 64 bits wide");

namespace bwk {

// PQnotifyFree is gone from current headers (it became PQfreemem); its slot
// keeps the historical signature and is never called.
using PQnotifyFreeFn = void (*)(PGnotify*);

// Entry points of client libraries newer than the headers the driver is built
// with, typed as those libraries declare them.
using PQsetChunkedRowsModeFn = int (*)(PGconn* conn, int chunkSize);  // 17 and later

// The status of a result that holds one chunk of rows in chunked-rows mode
// (17 and later), after PGRES_PIPELINE_ABORTED.
inline constexpr int kPgresTuplesChunk = PGRES_PIPELINE_ABORTED + 1;

#define BWK_LIBPQ_SLOT(name) decltype(&::name) name = nullptr;
#define BWK_LIBPQ_TYPED_SLOT(name, type) type name = nullptr;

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
  X(PQtransactionStatus) X(PQsetNoticeProcessor) X(PQgetCancel) X(PQfreeCancel)        \
  X(PQcancel) X(PQprepare) X(PQdescribePrepared) X(PQsendQueryParams) X(PQcopyResult)   \
  X(PQsetvalue) X(PQexecParams) X(PQputCopyEnd) X(PQgetCopyData) X(PQconninfoFree)

// Entry points that only some client libraries have, as (name, type). The
// driver calls them only after testing the slot: a library without them
// loads, and the slots may be null after a successful load.
#define BWK_LIBPQ_OPTIONAL(X)                                                   \
  X(PQsetChunkedRowsMode, PQsetChunkedRowsModeFn) X(lo_lseek64, decltype(&::lo_lseek64)) \
  X(lo_tell64, decltype(&::lo_tell64)) X(PQsendPrepare, decltype(&::PQsendPrepare))     \
  X(PQsendDescribePrepared, decltype(&::PQsendDescribePrepared))                          \
  X(PQenterPipelineMode, decltype(&::PQenterPipelineMode))                                \
  X(PQexitPipelineMode, decltype(&::PQexitPipelineMode))                                  \
  X(PQpipelineSync, decltype(&::PQpipelineSync))                                          \
  X(PQpingParams, decltype(&::PQpingParams)) X(PQconninfo, decltype(&::PQconninfo))          \
  X(PQexecPrepared, decltype(&::PQexecPrepared))                                          \
  X(PQsendQueryPrepared, decltype(&::PQsendQueryPrepared))                                \
  X(PQresultErrorField, decltype(&::PQresultErrorField))

// The entry points the driver calls. A library that lacks any of them is not
// loaded, so after a successful load these slots are never null; every other
// slot may be null and must be tested before a call (the optional ones above).
#define BWK_LIBPQ_CALLED(X)                                                             \
  X(PQconnectdb) X(PQconnectdbParams) X(PQstatus) X(PQerrorMessage) X(PQfinish)        \
  X(PQexec) X(PQresultStatus) X(PQresultErrorMessage) X(PQntuples) X(PQnfields)        \
  X(PQfname) X(PQftype) X(PQfsize) X(PQfmod) X(PQgetvalue) X(PQgetisnull)              \
  X(PQgetlength) X(PQcmdTuples) X(PQcmdStatus) X(PQclear) X(lo_open) X(lo_lseek)       \
  X(lo_tell) X(lo_read) X(lo_close) X(PQserverVersion) X(PQftable) X(PQftablecol)      \
  X(PQescapeStringConn) X(PQparameterStatus) X(PQfreemem) X(PQtransactionStatus)     \
  X(PQsetNoticeProcessor) X(PQprepare) X(PQdescribePrepared) X(PQsendQueryParams)      \
  X(PQgetResult) X(PQsetSingleRowMode) X(PQgetCancel) X(PQcancel) X(PQfreeCancel)      \
  X(PQcopyResult) X(PQsetvalue) X(PQexecParams) X(PQputCopyEnd) X(PQgetCopyData)      \
  X(PQconndefaults) X(PQconninfoFree)
// clang-format on

struct LibpqEntries {
  BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(BWK_LIBPQ_SLOT)
  PQnotifyFreeFn PQnotifyFree = nullptr;
  BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(BWK_LIBPQ_SLOT)
  BWK_LIBPQ_MODERN(BWK_LIBPQ_SLOT)
  BWK_LIBPQ_OPTIONAL(BWK_LIBPQ_TYPED_SLOT)
};

#undef BWK_LIBPQ_SLOT
#undef BWK_LIBPQ_TYPED_SLOT

// The table itself. All slots are null while the library is not loaded.
extern LibpqEntries Libpq;

}  // namespace bwk

#endif  // BWK_LIBPQ_LIBPQ_ENTRIES_H
