// Integer texts: a text either fails or gives a value whose
// decimal text reads back to it, and the three widths agree where they
// overlap. TextToIntBase takes any base without faulting.
#include <string>

#include "convert/integer_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

namespace {

template <typename Convert, typename T>
bool Converts(Convert convert, std::string_view text, T& value) {
  auto result = convert(text);
  if (!result.Ok()) return false;
  value = *result;
  return true;
}

}  // namespace

// Input: the first byte is the base for TextToIntBase; the whole input is the
// text for the decimal conversions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  std::int64_t wide = 0;
  std::int32_t narrow = 0;
  std::uint32_t oid = 0;
  bool wide_ok = Converts(bwk::TextToInt64, text, wide);
  bool narrow_ok = Converts(bwk::TextToInteger, text, narrow);
  bool oid_ok = Converts(bwk::TextToOid, text, oid);
  if (wide_ok) Require(*bwk::TextToInt64(std::to_string(wide)) == wide, "int64 round trip");
  if (narrow_ok) Require(wide_ok && wide == narrow, "int32 values are int64 values");
  if (oid_ok) Require(wide_ok && wide == oid, "oid values are int64 values");
  if (wide_ok && wide >= INT32_MIN && wide <= INT32_MAX) {
    Require(narrow_ok, "int64 values in the int32 range convert to int32");
  }
  if (size > 0) {
    std::int32_t sum = 0;
    Converts([&](std::string_view t) { return bwk::TextToIntBase(t, data[0]); }, text.substr(1),
             sum);
  }
  return 0;
}
