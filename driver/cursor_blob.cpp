// Large objects: the value of a BLOB column is the oid of an object stored
// apart, read with the client library's large-object calls inside a
// transaction of the driver's own when the host has none open.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/messages.h"
#include "convert/bytea_text.h"
#include "convert/integer_text.h"
#include "driver/cursor.h"
#include "driver/interface_guard.h"
#include "driver/server_call.h"
#include "session/large_object.h"

namespace bwk {
namespace {

constexpr int kInvRead = 0x40000;

std::string ConnectionReason(PGconn* conn) {
  return TrimRight(Libpq.PQerrorMessage(conn));
}

// The size of the object open on `fd`, and its bytes into `buffer` (at most
// `capacity`) when there is one.
Status ReadOpenObject(PGconn* conn, int fd, std::uint32_t* size, void* buffer,
                      std::uint32_t capacity) {
  Result<std::uint32_t> total = LargeObjectSize(conn, fd);
  if (!total.Ok()) return std::move(total).Failure();
  if (size) *size = *total;
  if (!buffer) return {};
  // The object may have grown since the host learned its size.
  if (Status rewound = RewindLargeObject(conn, fd); !rewound.Ok()) return rewound;
  return ReadLargeObjectData(conn, fd, static_cast<char*>(buffer), std::min(*total, capacity));
}

}  // namespace

Status TBWKISQLCursor::ReadLargeObject(int column, std::uint32_t* size, void* buffer,
                                       std::uint32_t capacity) {
  ServerSession& session = Connection->Session();
  PGconn* conn = session.Handle();
  Result<std::uint32_t> oid = TextToOid(CellText(column));
  if (!oid.Ok()) return std::move(oid).Failure();
  // An oid means nothing on another server connection, even one that the
  // client library happens to give the same address.
  if (!session.IsCurrent(Generation)) {
    return Status::Error(std::string(MessageText(kMsgStaleConnection)));
  }
  // A transaction of our own only when the server has none open: a host may
  // also begin one with a statement, and our "end" would commit its work.
  OwnTransaction transaction(session);
  if (Status begun = transaction.Begin(); !begun.Ok()) return begun;
  const int fd = Libpq.lo_open(conn, *oid, kInvRead);
  if (fd < 0) return Status::Error(FormatMessage(kMsgBlobOpen, ConnectionReason(conn)));
  Status read = ReadOpenObject(conn, fd, size, buffer, capacity);
  if (!read.Ok()) {
    // The failure's message stays, with the close's own failure after it;
    // the own transaction rolls back as it is dropped.
    if (Libpq.lo_close(conn, fd) != 0) {
      return Status::Error(read.Message() + "\r\n" +
                           FormatMessage(kMsgBlobClose, ConnectionReason(conn)));
    }
    return read;
  }
  // Closed on success too: inside a long host transaction descriptors would
  // otherwise pile up on the server.
  Libpq.lo_close(conn, fd);
  return transaction.Commit();
}

Status TBWKISQLCursor::ReadInlineBlob(int column, std::uint32_t* size, void* buffer,
                                      std::uint32_t capacity) {
  std::string_view text(CellText(column), static_cast<std::size_t>(CellLength(column)));
  std::vector<std::uint8_t> decoded;
  std::string_view bytes = text;
  if (Fields[column].Blob == BlobSource::kEscapedBytes) {
    decoded = UnescapeBytea(text, '\\');
    bytes = std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size());
  }
  if (size) *size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
  if (buffer) bytes.copy(static_cast<char*>(buffer), std::min<std::size_t>(bytes.size(), capacity));
  return {};
}

SQLResult TBWKISQLCursor::GetBlob(std::uint16_t columnNumber, void* checked, std::int32_t* isBlank,
                                  std::uint32_t* size, void* buffer, std::uint32_t capacity) {
  const auto read = [&] {
    SQLResult status;
    const int c = BeginGet(columnNumber, checked, isBlank, status);
    if (c < 0) return status;
    const Status done = Fields[c].Blob != BlobSource::kLargeObject
                            ? ReadInlineBlob(c, size, buffer, capacity)
                            : ReadLargeObject(c, size, buffer, capacity);
    return Report(done, ErrorText);
  };
  // Only a large object is read from the server. A value in the row (text
  // or bytes read as a BLOB, a column of every row of a large result) is
  // read without marking a wait for the server watch.
  const bool inRow = columnNumber >= 1 && columnNumber <= ColumnCount &&
                     Fields[columnNumber - 1].Blob != BlobSource::kLargeObject;
  if (inRow) return Guarded(ErrorText, read);
  return GuardedServerCall(Connection->Session(), ErrorText, read);
}

SQLResult TBWKISQLCursor::getBlobSize(std::uint16_t ColumnNumber, std::uint32_t* Length,
                                      std::int32_t* IsBlank) {
  return GetBlob(ColumnNumber, Length, IsBlank, Length, nullptr, 0);
}

SQLResult TBWKISQLCursor::getBlob(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank,
                                  std::uint32_t Length) {
  return GetBlob(ColumnNumber, Value, IsBlank, nullptr, Value, Length);
}

}  // namespace bwk
