// Floating-point and money texts: a text either fails or gives
// a value, which writes back to a text that reads as the same double; a money
// text with a "$" is the negation of its "-" form.
#include <cmath>
#include <cstring>
#include <string>

#include "convert/float_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

namespace {

bool Converts(bwk::Result<double> (*convert)(std::string_view), std::string_view text,
              double& value) {
  const bwk::Result<double> result = convert(text);
  if (!result.Ok()) return false;
  value = *result;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  double plain = 0;
  double fast = 0;
  // The getters' fast path takes numbers only, each as the general reader.
  if (bwk::TryTextToDouble(text, fast)) {
    Require(Converts(bwk::TextToDouble, text, plain), "a fast number reads");
    Require(std::memcmp(&fast, &plain, sizeof plain) == 0, "the fast path reads it alike");
  }
  double money = 0;
  bool plain_ok = Converts(bwk::TextToDouble, text, plain);
  bool money_ok = Converts(bwk::MoneyTextToDouble, text, money);
  if (plain_ok) {
    Require(money_ok, "a plain number is a money amount too");
    Require(std::isnan(plain) ? std::isnan(money) : plain == money, "both read it alike");
    double again = 0;
    Require(Converts(bwk::TextToDouble, bwk::DoubleToText(plain), again), "its text reads");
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
