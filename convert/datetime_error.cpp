/*
 * Builds one sentence from a shortened quote of the value, the target's name and the reason for
 * the fault, the last two chosen by switches.
 */
#include "convert/datetime_error.h"

namespace bwk {
namespace {

std::string_view TargetName(DateTimeTarget target) {
  switch (target) {
    case DateTimeTarget::kTimeStamp:
      return "a timestamp";
    case DateTimeTarget::kTime:
      return "a time";
    case DateTimeTarget::kDate:
      return "a date";
  }
  return "a date or time";
}

std::string_view Reason(DateTimeFault fault) {
  switch (fault) {
    case DateTimeFault::kInfinite:
      return "an infinite date or time has no calendar date to read it as";
    case DateTimeFault::kYearOutOfRange:
      return "its year is after 32767 or before 32769 BC, and no such year can be read";
    case DateTimeFault::kEndOfDay:
      return "the end of a day, 24:00:00, has no timestamp form";
    case DateTimeFault::kNotRecognised:
    case DateTimeFault::kNone:
      break;
  }
  return "it is not a date or time of the form YYYY-MM-DD HH:MM:SS, or a field is out of range";
}

}  // namespace

std::string DateTimeFaultText(std::string_view text, DateTimeTarget target, DateTimeFault fault) {
  // Cut at the first zero byte, as ReadDateTime does, so the quote shows only what was parsed;
  // without one, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\0'));
  std::string message = "Cannot read the value [";
  message += text.substr(0, kMaxQuotedValue);
  // The size is the one after the zero-byte cut: 64 characters are quoted whole, 65 become the
  // first 64 and "...".
  if (text.size() > kMaxQuotedValue) message += "...";
  message += "] as ";
  message += TargetName(target);
  message += ": ";
  message += Reason(fault);
  message += ".";
  return message;
}

}  // namespace bwk
