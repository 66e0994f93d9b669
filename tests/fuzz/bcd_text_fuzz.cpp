// Decimal texts to TBcd and back: a text either fails or gives
// a record whose text reads back to the same record; any 34 bytes print as a
// text without reading past the record.
#include <cstring>

#include "convert/bcd_text.h"
#include "tests/fuzz/fuzz_input.h"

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
  const bwk::Result<TBcd> read = bwk::TextToBcd(bwk::fuzz::AsText(data, size));
  if (!read.Ok()) return 0;
  const TBcd value = *read;
  Require(value.Precision <= bwk::kMaxBcdDigits, "at most 64 digits");
  Require((value.SignSpecialPlaces & 0x3F) <= value.Precision, "places within the digits");
  const bwk::Result<TBcd> again = bwk::TextToBcd(bwk::BcdToText(value));
  Require(again.Ok() && SameBcd(*again, value), "text round trip");
  return 0;
}
