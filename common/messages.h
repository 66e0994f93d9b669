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
  kMsgServerNameMalformed = 65346,
  kMsgKeywordUnknown = 65347,
  kMsgKeywordRefused = 65348,
};

// The raw text of a message, with its %s placeholder if it has one. An
// unknown id gives an empty text.
std::string_view MessageText(MessageId id);

// The text of a message that has one %s, with `arg` in its place.
std::string FormatMessage(MessageId id, std::string_view arg);

}  // namespace bwk

#endif  // BWK_COMMON_MESSAGES_H
