// Decimal texts to TBcd and back: a text either raises EConvertError or gives
// a record whose text reads back to the same record; any 34 bytes print as a
// text without reading past the record.
#include <cstring>

#include "common/errors.h"
#include "tests/fuzz/fuzz_input.h"
#include "convert/bcd_text.h"

using bwk::fuzz::Require;

namespace {

bool SameBcd(const TBcd& a, const TBcd& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= sizeof(TBcd)) {
    TBcd raw;
    std::memcpy(&raw, data, sizeof raw);
    Require(!bwk::BcdToText(raw).empty(), "any record prints");
  }
  TBcd value;
  try {
    value = bwk::TextToBcd(bwk::fuzz::AsText(data, size));
  } catch (const bwk::EConvertError&) {
    return 0;
  }
  Require(value.Precision <= bwk::kMaxBcdDigits, "at most 64 digits");
  Require((value.SignSpecialPlaces & 0x3F) <= value.Precision, "places within the digits");
  Require(SameBcd(bwk::TextToBcd(bwk::BcdToText(value)), value), "text round trip");
  return 0;
}
