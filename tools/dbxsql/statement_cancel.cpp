#include "tools/dbxsql/statement_cancel.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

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
    // RTLD_NOLOAD: the copy already in the process, found by its soname.
    void* libpq = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (!libpq) return found;
    found.getCancel = reinterpret_cast<decltype(&PQgetCancel)>(dlsym(libpq, "PQgetCancel"));
    found.cancel = reinterpret_cast<decltype(&PQcancel)>(dlsym(libpq, "PQcancel"));
    found.freeCancel = reinterpret_cast<decltype(&PQfreeCancel)>(dlsym(libpq, "PQfreeCancel"));
    if (!found.getCancel || !found.cancel || !found.freeCancel) found = {};
    return found;
  }();
  return entries;
}

std::atomic<PGcancel*> gCancel{nullptr};
volatile std::sig_atomic_t gInterrupted = 0;
static_assert(std::atomic<PGcancel*>::is_always_lock_free);

// Writes a text to standard error as a signal handler may.
void Say(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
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
  // Once the pointer is gone the handler cannot reach the object; the
  // handler runs on this thread, so it is not inside PQcancel meanwhile.
  PGcancel* cancel = gCancel.exchange(nullptr);
  if (cancel) Entries().freeCancel(cancel);
}

bool InterruptStatement() {
  PGcancel* cancel = gCancel.load();
  if (!cancel) return false;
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
  return true;
}

bool StatementInterrupted() {
  return gInterrupted != 0;
}

}  // namespace bwk::dbxsql
