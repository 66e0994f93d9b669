#include "tools/dbxsql/statement_cancel.h"

#include <libpq-fe.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include "tools/dbxsql/console.h"
#include "tools/dbxsql/loaded_libpq.h"

namespace bwk::dbxsql {
namespace {

// The cancel functions of the libpq the driver loaded; null when it is not
// loaded or lacks them.
struct CancelEntries {
  decltype(&PQgetCancel) getCancel = nullptr;
  decltype(&PQcancel) cancel = nullptr;
  decltype(&PQfreeCancel) freeCancel = nullptr;
};

const CancelEntries& Entries() {
  static const CancelEntries entries = [] {
    CancelEntries found;
    found.getCancel = reinterpret_cast<decltype(&PQgetCancel)>(LoadedLibpqEntry("PQgetCancel"));
    found.cancel = reinterpret_cast<decltype(&PQcancel)>(LoadedLibpqEntry("PQcancel"));
    found.freeCancel = reinterpret_cast<decltype(&PQfreeCancel)>(LoadedLibpqEntry("PQfreeCancel"));
    if (!found.getCancel || !found.cancel || !found.freeCancel) found = {};
    return found;
  }();
  return entries;
}

std::atomic<PGcancel*> gCancel{nullptr};
// Set while InterruptStatement uses the object. A POSIX signal handler runs
// on the thread of the scope, which it interrupts; a Windows console
// handler runs on a thread of its own, so the scope's end waits for it.
std::atomic<bool> gCancelInUse{false};
volatile std::sig_atomic_t gInterrupted = 0;
static_assert(std::atomic<PGcancel*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

void Say(const char* text) {
  WriteToStandardError(text);
}

}  // namespace

CancelScope::CancelScope(ISQLConnection* connection) {
  gInterrupted = 0;
  PGconn* handle = nullptr;
  std::int16_t length = 0;
  if (connection->GetOption(connNativeHandle, &handle, sizeof handle, &length) != SQL_SUCCESS ||
      !handle) {
    return;
  }
  const CancelEntries& entries = Entries();
  if (entries.getCancel) gCancel.store(entries.getCancel(handle));
}

CancelScope::~CancelScope() {
  // Once the pointer is gone a handler that starts cannot reach the
  // object; one that took it already has marked it in use and is waited
  // for. A signal handler on this thread has finished before this runs on.
  PGcancel* cancel = gCancel.exchange(nullptr);
  while (gCancelInUse.load()) std::this_thread::yield();
  if (cancel) Entries().freeCancel(cancel);
}

bool InterruptStatement() {
  gCancelInUse.store(true);
  PGcancel* cancel = gCancel.load();
  if (!cancel) {
    gCancelInUse.store(false);
    return false;
  }
  char reason[256];  // PQcancel's text, on the stack as it must be here
  if (Entries().cancel(cancel, reason, sizeof reason)) {
    Say("Cancel request sent\n");
  } else {
    Say("Could not send cancel request: ");
    Say(reason);
    const std::size_t length = std::strlen(reason);
    if (length == 0 || reason[length - 1] != '\n') Say("\n");
  }
  gInterrupted = 1;
  gCancelInUse.store(false);
  return true;
}

bool StatementInterrupted() {
  return gInterrupted != 0;
}

void AwaitInterruptHandler() {
  while (gCancelInUse.load()) std::this_thread::yield();
}

}  // namespace bwk::dbxsql
