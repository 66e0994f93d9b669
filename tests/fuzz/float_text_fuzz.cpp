// Floating-point and money texts: a text either raises EConvertError or gives
// a value, which writes back to a text that reads as the same double; a money
// text with a "$" is the negation of its "-" form.
#include <cmath>
#include <cstring>
#include <string>

#include "common/errors.h"
#include "convert/float_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

namespace {

bool Converts(double (*convert)(std::string_view), std::string_view text, double& value) {
  try {
    value = convert(text);
    return true;
  } catch (const bwk::EConvertError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  double plain = 0;
  double money = 0;
  bool plain_ok = Converts(bwk::TextToDouble, text, plain);
  bool money_ok = Converts(bwk::MoneyTextToDouble, text, money);
  if (plain_ok) {
    Require(money_ok, "a plain number is a money amount too");
    Require(std::isnan(plain) ? std::isnan(money) : plain == money, "both read it alike");
    double again = bwk::TextToDouble(bwk::DoubleToText(plain));
    Require(std::isnan(plain) ? std::isnan(again) : std::memcmp(&again, &plain, sizeof plain) == 0,
            "a double writes back as itself");
  }
  if (text.starts_with('$')) {
    double negated = 0;
    bool negated_ok = Converts(bwk::MoneyTextToDouble, "-" + std::string(text), negated);
    Require(negated_ok == money_ok, "the sign does not change whether an amount reads");
    if (money_ok) Require(negated == -money, "the sign negates the amount");
  }
  return 0;
}
