// Large objects of sizes a 32-bit seek cannot report and one server read
// cannot hold. The objects are sparse: one byte written far from the start,
// so that a multi-gigabyte object costs the server a page, not gigabytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

class LargeBlobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    side_.Exec("set client_min_messages = warning; create extension if not exists lo");
    conn_ = ConnectSuper();
  }
  void TearDown() override {
    for (const auto& oid : made_) side_.Exec("select lo_unlink(" + oid + ")");
  }

  // An object of `size` bytes whose last byte is 'z' and all others zero.
  std::string SparseObject(std::uint64_t size) {
    side_.Exec(
        "create or replace function pg_temp.bwk_sparse(size bigint) returns oid language plpgsql "
        "as $$ declare o oid := lo_create(0); fd int; begin fd := lo_open(o, 131072); "
        "perform lo_lseek64(fd, size - 1, 0); perform lowrite(fd, '\\x7a'); "
        "perform lo_close(fd); return o; end $$");
    made_.push_back(side_.Value("select pg_temp.bwk_sparse(" + std::to_string(size) + ")"));
    return made_.back();
  }

  Held<ISQLCursor> RowOf(const std::string& oid) {
    auto cursor = Query(conn_.get(), "select " + oid + "::lo");
    if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row");
    return cursor;
  }

  PgSide side_;
  Held<ISQLConnection> conn_;
  std::vector<std::string> made_;
};

TEST_F(LargeBlobTest, SizesUpTo4GiBMinusOneAreReportedAndLargerOnesRefused) {
  const struct Case {
    std::uint64_t size;
    bool fits;
  } cases[] = {
      {3000000001u, true},  // beyond what a 32-bit seek reports
      {4 * kGiB - 1, true},
      {4 * kGiB, false},
      {5 * kGiB + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto cursor = RowOf(SparseObject(c.size));
    std::uint32_t size = 7;
    std::int32_t blank = -1;
    if (c.fits) {
      ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
      EXPECT_EQ(size, c.size);
      // The start of the object reads, too.
      std::vector<char> head(16, 'G');
      ASSERT_EQ(cursor->getBlob(1, head.data(), &blank, 8), SQL_SUCCESS) << ErrorText(cursor.get());
      EXPECT_EQ(std::string(head.data(), 9), std::string(8, '\0') + "G");
    } else {
      EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_ERROR);
      EXPECT_EQ(ErrorText(cursor.get()), "The large object is " + std::to_string(c.size) +
                                             " bytes long; a BLOB holds at most 4294967295 "
                                             "bytes.");
      std::vector<char> head(16);
      EXPECT_EQ(cursor->getBlob(1, head.data(), &blank, 8), SQL_ERROR);
    }
    // The driver's own transaction ended either way.
    EXPECT_EQ(Scalar(conn_.get(), "select 41 + 1"), "42");
  }
}

// Reads a whole object of 1 GiB and a few bytes: 1 GiB of memory in this
// process and 1 GiB through the socket, so it runs only when
// BWK_HEAVY_TESTS=1. The pieces themselves are tested without a server in
// tests/unit/large_object_test.cpp.
TEST_F(LargeBlobTest, AnObjectOfMoreThan1GiBReadsWhole) {
  const char* heavy = std::getenv("BWK_HEAVY_TESTS");
  if (!heavy || std::string(heavy) != "1") GTEST_SKIP() << "set BWK_HEAVY_TESTS=1 to run";
  const std::uint64_t total = kGiB + 5;
  auto cursor = RowOf(SparseObject(total));
  std::uint32_t size = 0;
  std::int32_t blank = -1;
  ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
  ASSERT_EQ(size, total);
  std::vector<char> buffer(total + 1, 'G');
  ASSERT_EQ(cursor->getBlob(1, buffer.data(), &blank, size), SQL_SUCCESS)
      << ErrorText(cursor.get());
  EXPECT_EQ(buffer[total - 1], 'z');
  EXPECT_EQ(buffer[total], 'G');
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[total / 2], '\0');
}

}  // namespace
}  // namespace bwk::test
