// The getters' one-pass readers against the general conversions: whatever a
// fast reader takes, the general one takes with the same result; the fast
// readers never read outside the text.
#include <cstring>
#include <string>

#include "convert/bcd_text.h"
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
  return 0;
}
