// The driver's one way for a failure to travel: a Status keeps its message
// exactly, an empty message is still a failure, and a Result hands on either
// its value (move-only ones too) or the failure.
#include "common/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace bwk {
namespace {

TEST(Status, SuccessCarriesNothing) {
  const Status ok;
  EXPECT_TRUE(ok.Ok());
  EXPECT_EQ(ok.Message(), "");
}

TEST(Status, FailureKeepsItsMessageExactly) {
  // The client library's texts end in a line break that a command's execute
  // hands on; an empty text is still a failure.
  const std::string messages[] = {"ERROR:  relation \"x\" does not exist\n", "first\r\nsecond",
                                  std::string("nul\0inside", 10), ""};
  for (const auto& message : messages) {
    const Status failure = Status::Error(message);
    EXPECT_FALSE(failure.Ok());
    EXPECT_EQ(failure.Kind(), FailureKind::kError);
    EXPECT_EQ(failure.Message(), message);
  }
  const Status format = Status::InvalidFormat("bad date");
  EXPECT_FALSE(format.Ok());
  EXPECT_EQ(format.Kind(), FailureKind::kInvalidFormat);
  EXPECT_EQ(format.Message(), "bad date");
}

TEST(Status, CopiesAndMovesKeepTheFailure) {
  Status failure = Status::Error("lost connection");
  Status copy = failure;
  Status moved = std::move(failure);
  EXPECT_FALSE(copy.Ok());
  EXPECT_EQ(copy.Message(), "lost connection");
  EXPECT_FALSE(moved.Ok());
  EXPECT_EQ(moved.Message(), "lost connection");
  // Success overwrites a failure.
  copy = Status();
  EXPECT_TRUE(copy.Ok());
  EXPECT_FALSE(moved.Ok());
}

TEST(Status, OutOfMemoryIsAFailureWithItsText) {
  Status failure = Status::OutOfMemory();
  Status copy = failure;
  EXPECT_FALSE(copy.Ok());
  EXPECT_EQ(copy.Kind(), FailureKind::kError);
  EXPECT_EQ(copy.Message(), "Out of memory.");
}

TEST(Result, HandsOnAMoveOnlyValue) {
  Result<std::unique_ptr<int>> result(std::make_unique<int>(42));
  ASSERT_TRUE(result.Ok());
  EXPECT_TRUE(result.Failure().Ok());
  std::unique_ptr<int> taken = std::move(result).Value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 42);
}

TEST(Result, HandsOnTheFailure) {
  Result<std::string> result(Status::InvalidFormat("no value\n"));
  EXPECT_FALSE(result.Ok());
  Status failure = std::move(result).Failure();
  EXPECT_EQ(failure.Kind(), FailureKind::kInvalidFormat);
  EXPECT_EQ(failure.Message(), "no value\n");
}

TEST(Result, ASuccessWithoutAValueIsAFailure) {
  // Nothing to read would follow otherwise.
  const Result<int> result{Status()};
  EXPECT_FALSE(result.Ok());
  EXPECT_FALSE(result.Failure().Ok());
}

}  // namespace
}  // namespace bwk
