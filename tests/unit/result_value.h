// Reading a Result in a test: the value of one that must hold it, and the
// failure text of one that must not.
#ifndef BWK_TESTS_UNIT_RESULT_VALUE_H
#define BWK_TESTS_UNIT_RESULT_VALUE_H

#include <gtest/gtest.h>

#include <string>

#include "common/status.h"

namespace bwk::testing {

// The value, or T{} after a test failure naming the result's failure.
template <class T>
T ValueOf(const Result<T>& result) {
  EXPECT_TRUE(result.Ok()) << result.Failure().Message();
  return result.Ok() ? *result : T{};
}

// The failure's text, or "(succeeded)" when the result holds a value.
template <class T>
std::string FailureOf(const Result<T>& result) {
  return result.Ok() ? "(succeeded)" : result.Failure().Message();
}

}  // namespace bwk::testing

#endif  // BWK_TESTS_UNIT_RESULT_VALUE_H
