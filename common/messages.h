// The driver's message table: every text the driver shows a host, keyed by
// the number the texts have always had, so that hosts matching on numbers or
// texts keep working.
#ifndef BWK_COMMON_MESSAGES_H
#define BWK_COMMON_MESSAGES_H

#include <string>
#include <string_view>

namespace bwk {

enum MessageId : int {
  kMsgQueryEmpty = 65312,
  kMsgBlobOpen = 65313,
  kMsgBlobClose = 65314,
  kMsgBlobRead = 65315,
  kMsgBlobSeek = 65316,
  kMsgExtendedTypeInfo = 65317,
  kMsgTypesInfo = 65318,
  kMsgInvalidBoolean = 65319,
  kMsgConnectFailed = 65321,
  kMsgNoConnHandle = 65335,
  kMsgNoResponse = 65336,
  kMsgLibpqNotLoadable = 65337,
  kMsgLibpqInternal = 65338,
  kMsgLibpqNotFound = 65339,
  kMsgLibpqWrongVersion = 65340,
  kMsgLibpqNotUnloaded = 65341,
  kMsgIsolationNotSupported = 65342,
  kMsgNoStoredProcedures = 65343,
  kMsgStreamCut = 65344,
  kMsgStaleConnection = 65345,
  // The client library file is there but the system would not load it: the
  // file's path and the system's reason; with the name of a library it
  // needs that is missing where the system looked; without that name.
  kMsgLibpqFoundNotLoadable = 65346,
  kMsgLibpqNeedsMissingLibrary = 65347,
  kMsgLibpqNeedsSomeMissingLibrary = 65348,
  kMsgNumberedMarker = 65350,
  kMsgServerNameMalformed = 65351,
  kMsgKeywordUnknown = 65352,
  kMsgKeywordRefused = 65353,
  // The server watch closed a connection whose server fell silent: the
  // seconds waited before the first check.
  kMsgServerSilent = 65354,
};

// The raw text of a message, with its %s placeholder if it has one. An
// unknown id gives an empty text.
std::string_view MessageText(MessageId id);

// The text of a message that has one %s, with `arg` in its place.
std::string FormatMessage(MessageId id, std::string_view arg);

}  // namespace bwk

#endif  // BWK_COMMON_MESSAGES_H
