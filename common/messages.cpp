/*
 * Looks up driver messages by id and fills in their variable part. MessageText scans a constant
 * table and returns a view of the raw text; FormatMessage passes that view to FillPlaceholders
 * with a single argument. Both read only constant data, so calls need no set-up or order.
 */
#include "common/messages.h"

#include <utility>

#include "common/placeholders.h"

namespace bwk {
namespace {

// The order of entries is free, since the lookup compares ids one by one, but a duplicate id would
// hide the later entry. An id added to the enum needs an entry here too, or its text comes back
// empty. The number of %s in a text is a contract with the code that fills it: FillPlaceholders
// throws on a mismatch.
constexpr std::pair<MessageId, std::string_view> kMessages[] = {
    {kMsgQueryEmpty, "Query is empty"},
    {kMsgBlobOpen, "Cannot open the specified blob [%s]."},
    {kMsgBlobClose, "Cannot close the specified blob [%s]."},
    {kMsgBlobRead, "Cannot read data from the specified blob [%s]."},
    {kMsgBlobSeek, "Cannot move the blob pointer [%s]"},
    {kMsgExtendedTypeInfo, "Could not retrieve extended type information from server."},
    {kMsgTypesInfo, "Could not retrive types information from the database server [%s]"},
    {kMsgInvalidBoolean, "Invalid boolean value [%s]."},
    {kMsgConnectFailed, "Could not connect to the database server [%s]."},
    {kMsgNoConnHandle, "No PPGconn Connection handle."},
    {kMsgNoResponse, "No response from server."},
    {kMsgLibpqNotLoadable, "Could not load the LIBPQ library."},
    {kMsgLibpqInternal, "Internal LIBPQ [%s] error. Probably the file is corrupt or is wrong one."},
    {kMsgLibpqNotFound, "LIBPQ library [%s] was not found."},
    {kMsgLibpqWrongVersion,
     "LIBPQ library exists [%s] but it's not the right version. Please use the libpq from "
     "Brindlewick distribution."},
    {kMsgLibpqNotUnloaded, "LIBPQ could not be removed from memory."},
    {kMsgIsolationNotSupported, "Transaction Mode not supported by PostgreSQL"},
    {kMsgNoStoredProcedures,
     "PostgreSQL does not support stored procedures. Use functions instead."},
    {kMsgStreamCut, "The server connection was closed before all rows arrived."},
    {kMsgStaleConnection, "The server connection this object was made on is closed."},
    {kMsgLibpqFoundNotLoadable, "LIBPQ library [%s] was found but could not be loaded: %s"},
    {kMsgLibpqNeedsMissingLibrary,
     "LIBPQ library [%s] was found but could not be loaded: a library it needs, %s, is missing "
     "(%s)."},
    {kMsgLibpqNeedsSomeMissingLibrary,
     "LIBPQ library [%s] was found but could not be loaded: a library it needs is missing (%s)."},
    {kMsgNumberedMarker,
     "The statement holds the numbered parameter marker %s, which cannot be mixed with ? "
     "parameter markers: it would silently take the value of the parameter set for a ? marker. "
     "Write ? for every parameter; nothing was sent."},
    {kMsgServerNameMalformed, "Malformed part of the server name [%s]"},
    {kMsgKeywordUnknown, "The client library knows no connection keyword [%s]"},
    {kMsgKeywordRefused, "The server name may not set the connection keyword [%s]"},
    {kMsgServerSilent,
     "The server stopped answering: the call had waited more than %s seconds, and the server "
     "did not take a new connection either, so the driver closed the connection. Connect "
     "again once the server runs."},
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view MessageText(MessageId id) {
  for (const auto& [key, text] : kMessages) {
    if (key == id) return text;
  }
  return {};
}

// kMsgBlobOpen with "7" gives "Cannot open the specified blob [7]." Exactly one argument is
// passed, so a text with no %s, one with several, such as kMsgLibpqFoundNotLoadable, or an unknown
// id raises std::logic_error.
std::string FormatMessage(MessageId id, std::string_view arg) {
  return FillPlaceholders(MessageText(id), {arg});
}

}  // namespace bwk
