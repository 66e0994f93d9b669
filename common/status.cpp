#include "common/status.h"

namespace bwk {
namespace {

const std::string kNoMessage;

}  // namespace

Status::Status(FailureKind kind, std::string message)
    : state_(std::make_shared<const State>(State{kind, std::move(message)})) {}

Status Status::OutOfMemory() noexcept {
  static const State outOfMemory{FailureKind::kError, "Out of memory."};
  // Shares no ownership: points at the one static state, which outlives
  // every Status.
  return Status(std::shared_ptr<const State>(std::shared_ptr<const State>(), &outOfMemory));
}

const std::string& Status::Message() const noexcept {
  return state_ ? state_->message : kNoMessage;
}

}  // namespace bwk
