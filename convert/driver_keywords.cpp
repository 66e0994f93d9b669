#include "convert/driver_keywords.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/messages.h"

namespace bwk {
namespace {

constexpr std::string_view kServerCheckInterval = "server_check_interval";

// Whole seconds written as decimal digits alone, at most a day.
std::optional<std::chrono::seconds> Seconds(std::string_view text) {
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
    if (k.Name != kServerCheckInterval) continue;
    const std::optional<std::chrono::seconds> interval = Seconds(k.Value);
    if (!interval) {
      return Status::Error(FormatMessage(kMsgServerNameMalformed, k.Name + "=" + k.Value));
    }
    settings.ServerCheckInterval = *interval;
  }
  keywords.erase(
      std::remove_if(keywords.begin(), keywords.end(),
                     [](const ConnectionKeyword& k) { return k.Name == kServerCheckInterval; }),
      keywords.end());
  return settings;
}

}  // namespace bwk
