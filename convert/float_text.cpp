/*
 * Converts the server's float and money texts to doubles, and doubles back to text. The money
 * reader strips the sign and "$", removes the group separators and parses the rest itself; an
 * amount without "$" goes to the plain float reader. Failures carry the caller's whole text, not
 * the stripped part.
 */
#include "convert/float_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "convert/convert_error.h"

namespace bwk {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The server's special values, spelt as it writes them.
bool ReadSpecialValue(std::string_view text, double& value) {
  if (text == "NaN") {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (text == "Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (text == "-Infinity") {
    value = -std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  return true;
}

// The digits of a money amount without its "," group separators, each of
// which must stand between two digits. Empty when the amount is malformed.
std::string UngroupedAmount(std::string_view amount) {
  std::string digits;
  for (std::size_t i = 0; i < amount.size(); ++i) {
    char c = amount[i];
    if (c == ',') {
      // "1,234.50" becomes "1234.50", while "1,,2" and "1.2,3" are refused. Group lengths are not
      // checked.
      bool between_digits = i > 0 && IsDigit(amount[i - 1]) && i + 1 < amount.size() &&
                            IsDigit(amount[i + 1]) && digits.find('.') == std::string::npos;
      if (!between_digits) return {};
      continue;
    }
    if (!IsDigit(c) && c != '.') return {};
    digits += c;
  }
  return digits;
}

}  // namespace

Result<double> TextToDouble(std::string_view text) {
  double value = 0;
  if (TryTextToDouble(text, value) || ReadSpecialValue(text, value)) return value;
  return ConvertFailure(kInvalidFloatText, text);
}

Result<double> MoneyTextToDouble(std::string_view text) {
  std::string_view amount = text;
  bool negative = false;
  if (amount.size() >= 2 && amount.front() == '(' && amount.back() == ')') {
    negative = true;
    amount = amount.substr(1, amount.size() - 2);
  } else if (amount.starts_with('-')) {
    negative = true;
    amount.remove_prefix(1);
  }
  // Passes on the original text, so "-5.00" still has its minus for the float reader.
  if (!amount.starts_with('$')) return TextToDouble(text);
  amount.remove_prefix(1);
  std::string digits = UngroupedAmount(amount);
  // Also refuses "$" alone, and "$.50", which from_chars would accept.
  if (digits.empty() || !IsDigit(digits.front())) return ConvertFailure(kInvalidFloatText, text);
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A second point, as in "1.2.3", stops from_chars early and leaves end short; a value out of
  // range sets error.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return ConvertFailure(kInvalidFloatText, text);
  }
  return negative ? -value : value;
}

std::string DoubleToText(double value) {
  // Handled first because to_chars would spell these differently from what ReadSpecialValue
  // matches.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back to the same double, at
  // most 24 characters, so the buffer suffices.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace bwk
