/*
 * Reads the driver's own settings out of a keyword list, then deletes them from it. Each value
 * goes through a strict parser that yields nothing on bad text, and the first bad value ends the
 * call with an error while the list is still unchanged.
 */
#include "convert/driver_keywords.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/messages.h"

namespace bwk {
namespace {

constexpr std::string_view kServerCheckInterval = "server_check_interval";
constexpr std::string_view kPreparedStatements = "prepared_statements";

// Selects entries for both the reading loop and the erase. A third name added here would fall into
// the loop's else branch and be read as a count.
bool IsDriverKeyword(const ConnectionKeyword& k) {
  return k.Name == kServerCheckInterval || k.Name == kPreparedStatements;
}

// A count written as decimal digits alone, at most kMostPreparedStatements.
std::optional<std::size_t> Count(std::string_view text) {
  // Leading zeros use up length: "0064" reads as 64, "00064" is refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value > kMostPreparedStatements) return std::nullopt;
  return value;
}

// Whole seconds written as decimal digits alone, at most a day.
std::optional<std::chrono::seconds> Seconds(std::string_view text) {
  // Six digits keep the sum at 999999 or less, which fits a 32-bit long.
  if (text.empty() || text.size() > 6) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kLongestServerCheckInterval.count()) return std::nullopt;
  return std::chrono::seconds(value);
}

}  // namespace

Result<DriverSettings> TakeDriverKeywords(std::vector<ConnectionKeyword>& keywords) {
  DriverSettings settings;
  for (const ConnectionKeyword& k : keywords) {
    if (!IsDriverKeyword(k)) continue;
    bool valid = false;
    if (k.Name == kServerCheckInterval) {
      const std::optional<std::chrono::seconds> interval = Seconds(k.Value);
      if ((valid = interval.has_value())) settings.ServerCheckInterval = *interval;
    } else {
      const std::optional<std::size_t> count = Count(k.Value);
      if ((valid = count.has_value())) settings.PreparedStatements = *count;
    }
    // A malformed value fails the call even when a later duplicate is good.
    if (!valid) {
      return Status::Error(FormatMessage(kMsgServerNameMalformed, k.Name + "=" + k.Value));
    }
  }
  // Must follow the loop, which still iterates over the vector.
  keywords.erase(std::remove_if(keywords.begin(), keywords.end(), IsDriverKeyword), keywords.end());
  return settings;
}

}  // namespace bwk
