// Sizing and reading a large object through an open descriptor. An object
// can be larger than one read of the server may be (1 GiB), and its size
// larger than a 32-bit seek can report, so both are done in a way that holds
// for every size a BLOB can have.
#ifndef BWK_SESSION_LARGE_OBJECT_H
#define BWK_SESSION_LARGE_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/status.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// The most one read asks the server for: large enough that the round trips
// do not count, small enough for any server's memory.
inline constexpr std::size_t kLargeObjectReadPiece = std::size_t{8} << 20;

// Reads `size` bytes into `buffer` with `read`, never asking it for more
// than `piece` bytes at a time. `read` answers the bytes it delivered, or 0
// or less when it failed or the object ended early. True when all arrived.
bool ReadInPieces(char* buffer, std::size_t size, std::size_t piece,
                  const std::function<int(char*, std::size_t)>& read);

// The size of the object open on `fd`, which is left positioned at its end.
// Uses the 64-bit seek and tell where the client library has them. Fails
// when the server refuses the seek, or when the object is larger than
// 4 GiB - 1, the largest size a BLOB has.
Result<std::uint32_t> LargeObjectSize(PGconn* conn, int fd);

// Positions `fd` at the object's start. Fails when the server refuses.
Status RewindLargeObject(PGconn* conn, int fd);

// Reads `size` bytes from the current position of `fd` into `buffer`, in
// pieces of kLargeObjectReadPiece. Fails when they do not all arrive.
Status ReadLargeObjectData(PGconn* conn, int fd, char* buffer, std::size_t size);

}  // namespace bwk

#endif  // BWK_SESSION_LARGE_OBJECT_H
