// Reading a large object in pieces of a bounded size: no read asks for more
// than a piece, every byte lands in its place, and a short or failed read
// ends the reading.
#include "session/large_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bwk {
namespace {

// A fake object of `size` bytes (byte i holds i mod 251) that delivers at
// most `most` bytes per read and records what each read asked for.
class FakeObject {
 public:
  FakeObject(std::size_t size, std::size_t most) : size(size), most(most) {}
  std::size_t size;
  std::size_t most;
  std::size_t position = 0;
  std::vector<std::size_t> asked;

  int Read(char* buffer, std::size_t want) {
    asked.push_back(want);
    std::size_t n = std::min({want, most, size - position});
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>((position + i) % 251);
    position += n;
    return static_cast<int>(n);
  }
};

TEST(ReadInPieces, NoReadAsksForMoreThanAPieceAndAllBytesArrive) {
  struct Case {
    std::size_t size, piece, most;
    std::size_t reads;
  } cases[] = {
      {10000, 1000, 1000, 10},  // whole pieces
      {10001, 1000, 1000, 11},  // a last short piece
      {999, 1000, 1000, 1},     // smaller than one piece
      {10000, 1000, 300, 34},   // the server delivers less than asked
      {0, 1000, 1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    FakeObject object{c.size, c.most};
    std::vector<char> buffer(c.size + 1, 'G');
    ASSERT_TRUE(ReadInPieces(buffer.data(), c.size, c.piece,
                             [&](char* at, std::size_t n) { return object.Read(at, n); }));
    EXPECT_EQ(object.asked.size(), c.reads);
    for (std::size_t asked : object.asked) EXPECT_LE(asked, c.piece);
    for (std::size_t i = 0; i < c.size; ++i) {
      ASSERT_EQ(buffer[i], static_cast<char>(i % 251)) << i;
    }
    EXPECT_EQ(buffer[c.size], 'G');
  }
}

TEST(ReadInPieces, AnObjectThatEndsEarlyOrAFailedReadFails) {
  FakeObject shorter{500, 1000};
  std::vector<char> buffer(1000);
  EXPECT_FALSE(ReadInPieces(buffer.data(), 1000, 300,
                            [&](char* at, std::size_t n) { return shorter.Read(at, n); }));
  int calls = 0;
  EXPECT_FALSE(ReadInPieces(buffer.data(), 1000, 300, [&](char*, std::size_t) {
    ++calls;
    return -1;
  }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace bwk
