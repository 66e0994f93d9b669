/*
 * Measures, rewinds and reads a large object through a descriptor the caller has opened.
 * LargeObjectSize moves the position to the end, so RewindLargeObject must run before
 * ReadLargeObjectData can deliver the object from its start.
 */
#include "session/large_object.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "common/messages.h"
#include "session/run_query.h"

namespace bwk {
namespace {

constexpr std::int64_t kLargestBlob = std::numeric_limits<std::uint32_t>::max();

// The failure `message`, with the connection's reason in it.
Status Failure(MessageId message, PGconn* conn) {
  return Status::Error(FormatMessage(message, TrimRight(Libpq.PQerrorMessage(conn))));
}

}  // namespace

bool ReadInPieces(char* buffer, std::size_t size, std::size_t piece,
                  const std::function<int(char*, std::size_t)>& read) {
  // A short read only moves the next request's start: 20 MiB in 8 MiB pieces asks for 8, 8 and 4
  // when each is filled.
  while (size > 0) {
    int got = read(buffer, std::min(size, piece));
    if (got <= 0) return false;
    // Capped at what is left, since a larger count would make the unsigned size wrap around.
    std::size_t delivered = std::min(static_cast<std::size_t>(got), size);
    buffer += delivered;
    size -= delivered;
  }
  return true;
}

Result<std::uint32_t> LargeObjectSize(PGconn* conn, int fd) {
  std::int64_t size;
  if (Libpq.lo_lseek64 && Libpq.lo_tell64) {
    if (Libpq.lo_lseek64(conn, fd, 0, SEEK_END) < 0) return Failure(kMsgBlobSeek, conn);
    size = Libpq.lo_tell64(conn, fd);
  } else {
    if (Libpq.lo_lseek(conn, fd, 0, SEEK_END) < 0) return Failure(kMsgBlobSeek, conn);
    size = Libpq.lo_tell(conn, fd);
  }
  if (size < 0) return Failure(kMsgBlobSeek, conn);
  // Tested before the cast below, which would turn 4294967296 into 0.
  if (size > kLargestBlob) {
    return Status::Error("The large object is " + std::to_string(size) +
                         " bytes long; a BLOB holds at most " + std::to_string(kLargestBlob) +
                         " bytes.");
  }
  return static_cast<std::uint32_t>(size);
}

Status RewindLargeObject(PGconn* conn, int fd) {
  // The 32-bit seek is enough here, because the position it reports is 0 whatever the object's
  // size.
  if (Libpq.lo_lseek(conn, fd, 0, SEEK_SET) < 0) return Failure(kMsgBlobSeek, conn);
  return {};
}

Status ReadLargeObjectData(PGconn* conn, int fd, char* buffer, std::size_t size) {
  bool complete = ReadInPieces(buffer, size, kLargeObjectReadPiece, [&](char* at, std::size_t n) {
    return Libpq.lo_read(conn, fd, at, n);
  });
  if (!complete) return Failure(kMsgBlobRead, conn);
  return {};
}

}  // namespace bwk
