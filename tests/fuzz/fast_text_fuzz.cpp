// The getters' one-pass readers (integers, decimals, timestamps, dates,
// times of day, booleans) against the general conversions: whatever a
// fast reader takes, the general one takes with the same result; the fast
// readers never read outside the text.
#include <cstring>
#include <string>

#include "convert/bcd_text.h"
#include "convert/boolean_text.h"
#include "convert/datetime_text.h"
#include "convert/fast_text.h"
#include "convert/integer_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = bwk::fuzz::AsText(data, size);
  // The integer reader reads up to a NUL, as the client library ends every
  // value text: it sees the input up to its first NUL.
  const std::string terminated(text);
  std::int32_t integer = 0;
  if (bwk::TryTextToInt32(terminated.c_str(), integer)) {
    const bwk::Result<std::int32_t> general = bwk::TextToInteger(terminated.c_str());
    Require(general.Ok() && *general == integer, "integer as the general reader");
  }
  TBcd bcd{};
  if (bwk::TryTextToBcd(text, bcd)) {
    const bwk::Result<TBcd> general = bwk::TextToBcd(text);
    Require(general.Ok() && std::memcmp(&*general, &bcd, sizeof bcd) == 0,
            "decimal as the general reader");
  }
  TSQLTimeStamp stamp{}, generalStamp{};
  if (bwk::TryTextToTimeStamp(text, stamp)) {
    Require(bwk::TextToTimeStamp(text, generalStamp) == bwk::DateTimeFault::kNone,
            "timestamp taken by the general reader");
    Require(std::memcmp(&generalStamp, &stamp, sizeof stamp) == 0,
            "timestamp as the general reader");
  }
  std::int32_t day = 0, generalDay = 0;
  if (bwk::TryTextToDayNumber(text, day)) {
    Require(bwk::TextToDayNumber(text, generalDay) == bwk::DateTimeFault::kNone,
            "date taken by the general reader");
    Require(generalDay == day, "date as the general reader");
  }
  std::int32_t ms = 0, generalMs = 0;
  if (bwk::TryTextToTimeOfDay(text, ms)) {
    Require(bwk::TextToTimeOfDay(text, generalMs) == bwk::DateTimeFault::kNone,
            "time taken by the general reader");
    Require(generalMs == ms, "time as the general reader");
  }
  // The boolean reader, like the integer one, reads up to the NUL.
  bool truth = false;
  if (bwk::TryTextToBoolean(terminated.c_str(), truth)) {
    const bwk::Result<bool> general = bwk::TextToBoolean(terminated.c_str());
    Require(general.Ok() && *general == truth, "boolean as the general reader");
  }
  return 0;
}
