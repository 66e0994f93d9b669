// The connection's transaction calls as the server answers them: a COMMIT
// the server turned into a ROLLBACK is a failure, and the warnings the
// server gives for a call that had nothing to do are kept for the host.
#ifndef BWK_SESSION_TRANSACTION_CALL_H
#define BWK_SESSION_TRANSACTION_CALL_H

#include <string>
#include <string_view>

#include "common/status.h"
#include "convert/parameter_markers.h"
#include "session/server_session.h"

namespace bwk {

// What a host reads when its commit did not commit.
inline constexpr std::string_view kRolledBackText =
    "The transaction was rolled back because an earlier statement failed.";

enum class TransactionCall { kBegin, kCommit, kRollback };

// Sends `sql` for one of the connection's transaction calls. When the
// server did what the call asks: the server's warnings for it, if any
// ("WARNING:  there is no transaction in progress"), else an empty text.
// Fails with the reason when the server refused, or when a commit was
// answered with ROLLBACK (kRolledBackText, then any warning of the
// server's). The server's transaction state is then idle: the connection is
// out of the transaction and usable.
Result<std::string> RunTransactionCall(ServerSession& session, TransactionCall call,
                                       const std::string& sql);

// True when a statement the host sent was answered with the tag ROLLBACK
// although it asked for something else (COMMIT, END, PREPARE TRANSACTION): the
// server threw the transaction's work away instead. In a text of several
// statements the tag is the last statement's, so that statement is the one
// whose request counts.
bool CommitWasRolledBack(const char* commandTag, std::string_view sql, MarkerSyntax syntax);

// The first word of `sql`, lowercased, after blanks and comments.
std::string FirstKeyword(std::string_view sql);

}  // namespace bwk

#endif  // BWK_SESSION_TRANSACTION_CALL_H
