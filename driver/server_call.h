// Interface operations that may wait for the server. Each runs its body as
// Guarded does (driver/interface_guard.h), with the wait marked for the
// server watch (session/server_watch.h); when the watch ended the wait
// because the server fell silent, the failure says that, in place of the
// client library's account of a connection it saw shut.
#ifndef BWK_DRIVER_SERVER_CALL_H
#define BWK_DRIVER_SERVER_CALL_H

#include <string>
#include <utility>

#include "common/messages.h"
#include "driver/interface_guard.h"
#include "session/server_session.h"

namespace bwk {

template <class Body>
SQLResult GuardedServerCall(ServerSession& session, std::string& errorText, Body&& body) noexcept {
  ServerWait wait(session);
  const SQLResult result = Guarded(errorText, std::forward<Body>(body));
  if (result != SQL_SUCCESS && result != DBXERR_EOF && wait.CutOff()) {
    try {
      errorText = FormatMessage(kMsgServerSilent, std::to_string(wait.Interval()));
    } catch (...) {
      // The client library's text stays: it says the connection is gone.
    }
  }
  return result;
}

}  // namespace bwk

#endif  // BWK_DRIVER_SERVER_CALL_H
