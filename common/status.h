// How a failure travels inside the driver: a function that can fail returns
// a Status (success, or a failure with the text a host will read), or a
// Result<T> when it has a value to give. Nothing inside the driver raises
// for a failure; the interface turns a Status into the host's result code
// and error text in one place (driver/interface_guard.h).
#ifndef BWK_COMMON_STATUS_H
#define BWK_COMMON_STATUS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bwk {

// What kind of failure a Status carries; the interface maps each to the
// result code a host receives.
enum class FailureKind : std::uint8_t {
  kError,          // any failure the host is told of with the general error code
  kInvalidFormat,  // a value text the getter cannot read as the type asked for
};

class [[nodiscard]] Status {
 public:
  // Success: holds nothing and allocates nothing.
  Status() noexcept = default;

  // A failure whose message is `message`, kept exactly (line breaks and all).
  static Status Error(std::string message) {
    return Status(FailureKind::kError, std::move(message));
  }
  static Status InvalidFormat(std::string message) {
    return Status(FailureKind::kInvalidFormat, std::move(message));
  }
  // "Out of memory.", made without allocating, for where memory ran out.
  static Status OutOfMemory() noexcept;

  bool Ok() const noexcept { return state_ == nullptr; }
  // kError on success.
  FailureKind Kind() const noexcept { return state_ ? state_->kind : FailureKind::kError; }
  // The failure's message; empty on success.
  const std::string& Message() const noexcept;

  // Says at the call that a failure is deliberately dropped (a cleanup
  // whose outcome changes nothing).
  void IgnoreError() const noexcept {}

 private:
  struct State {
    FailureKind kind;
    std::string message;
  };
  Status(FailureKind kind, std::string message);
  explicit Status(std::shared_ptr<const State> state) noexcept : state_(std::move(state)) {}

  // Null on success. A failure's state never changes once made, so copies
  // share it.
  std::shared_ptr<const State> state_;
};

// A value of type T, or the failure that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // `failure` must be a failure; a success without a value would leave
  // nothing to read, so it is turned into one.
  Result(Status failure) : failure_(std::move(failure)) {
    if (failure_.Ok()) failure_ = Status::Error("Internal error: a result without a value.");
  }

  bool Ok() const noexcept { return value_.has_value(); }
  // The failure; success when the result holds a value.
  const Status& Failure() const& noexcept { return failure_; }
  Status Failure() && noexcept { return std::move(failure_); }

  // The value; only when Ok().
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status failure_;
};

}  // namespace bwk

#endif  // BWK_COMMON_STATUS_H
