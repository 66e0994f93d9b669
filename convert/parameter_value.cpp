/*
 * Turns one host parameter, a logical type with a raw value buffer, into the text or bytes to
 * send. ParameterFromHost first turns away missing and oversized values, then picks a branch by
 * logical type; the branch copies the value out of the buffer, formats it and wraps it as text or
 * binary. Decimal, date, time and timestamp formatting can fail, and that failure is returned in
 * place of a parameter. Nothing is kept between calls.
 */
#include "convert/parameter_value.h"

#include <cstring>
#include <iterator>

#include "convert/bcd_text.h"
#include "convert/datetime_text.h"
#include "convert/float_text.h"
#include "dbxpress.h"

namespace bwk {
namespace {

// 2147483647, the largest 32-bit signed integer; a length of exactly this still passes.
constexpr std::uint32_t kMaxParameterBytes = 0x7FFFFFFF;

Status Refuse(std::string why) {
  return Status::Error(std::move(why));
}

// The host's value as a T; the buffer need not be aligned.
template <class T>
T Read(const void* value) {
  // Copying into a local gives an aligned T whatever the address. The buffer must hold sizeof(T)
  // bytes, as no length reaches this point.
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// With length 0 the pointer is never used, so it may be null.
std::string Bytes(const void* value, std::uint32_t length) {
  return length ? std::string(static_cast<const char*>(value), length) : std::string();
}

// Length 0 means the text runs to its NUL. Otherwise the first NUL or the length ends it,
// whichever comes first: "abc" with length 2 gives "ab", with length 10 "abc".
std::string TextOf(const void* value, std::uint32_t length) {
  const char* text = static_cast<const char*>(value);
  if (length == 0) return std::string(text);
  const void* nul = std::memchr(text, '\0', length);
  return std::string(text, nul ? static_cast<const char*>(nul) - text : length);
}

Result<std::string> DecimalText(const TBcd& bcd) {
  if (!IsValidBcd(bcd)) return Refuse("the TBcd value is not a valid decimal");
  return BcdToText(bcd);
}

Result<std::string> DateText(std::int32_t dayNumber) {
  std::string text;
  if (!DayNumberToText(dayNumber, text)) {
    return Refuse("day number " + std::to_string(dayNumber) +
                  " is outside the years -32768 to 32767");
  }
  return text;
}

Result<std::string> TimeText(std::int32_t milliseconds) {
  std::string text;
  if (!TimeOfDayToText(milliseconds, text)) {
    return Refuse("time " + std::to_string(milliseconds) + " ms is not a time of day");
  }
  return text;
}

Result<std::string> StampText(const TSQLTimeStamp& stamp) {
  std::string text;
  if (!TimeStampToText(stamp, text)) {
    return Refuse("the TSQLTimeStamp value is not a valid timestamp");
  }
  return text;
}

ParameterValue Text(std::string text) {
  return ParameterValue{std::move(text), false, false};
}

// A text parameter from a text that may have failed.
Result<ParameterValue> Text(Result<std::string> text) {
  // The failure is passed on unchanged, so its text still says which value was refused.
  if (!text.Ok()) return std::move(text).Failure();
  return Text(std::move(text).Value());
}

ParameterValue Binary(std::string bytes) {
  return ParameterValue{std::move(bytes), false, true};
}

}  // namespace

ParameterValue NullParameter() {
  return ParameterValue{{}, true, false};
}

Result<ParameterValue> ParameterFromHost(std::uint16_t logType, std::uint16_t subType,
                                         std::uint32_t length, const void* value) {
  bool bytes = logType == fldBYTES || logType == fldVARBYTES || logType == fldBLOB;
  // A null pointer with length 0 is an empty byte value here, not an SQL NULL, which NullParameter
  // makes.
  if (!value && !(bytes && length == 0)) return Refuse("no value given");
  // The client library counts a value's bytes in an int.
  if (bytes && length > kMaxParameterBytes) {
    return Refuse("a value of " + std::to_string(length) + " bytes is longer than the " +
                  std::to_string(kMaxParameterBytes) + " a parameter can hold");
  }
  switch (logType) {
    case fldZSTRING:
      return Text(TextOf(value, length));
    case fldINT16:
      return Text(std::to_string(Read<std::int16_t>(value)));
    case fldINT32:
      return Text(std::to_string(Read<std::int32_t>(value)));
    case fldBOOL:
      return Text(Read<std::uint16_t>(value) ? "true" : "false");
    case fldFLOAT:
      return Text(DoubleToText(Read<double>(value)));
    case fldBCD:
    // Both types arrive as a TBcd, so fldINT64 must not be read as an 8-byte integer.
    case fldINT64:
      return Text(DecimalText(Read<TBcd>(value)));
    case fldDATE:
      return Text(DateText(Read<std::int32_t>(value)));
    case fldTIME:
      return Text(TimeText(Read<std::int32_t>(value)));
    case fldDATETIME:
      return Text(StampText(Read<TSQLTimeStamp>(value)));
    case fldBYTES:
    case fldVARBYTES:
      return Binary(Bytes(value, length));
    case fldBLOB:
      if (subType != fldstMEMO) return Binary(Bytes(value, length));
      // A text travels NUL-terminated: a zero byte would end it unseen.
      if (length && std::memchr(value, '\0', length)) {
        return Refuse("the memo text holds a zero byte");
      }
      // Bytes and not TextOf: a memo of length 0 is empty and its pointer may be null, while
      // TextOf would search for a NUL.
      return Text(Bytes(value, length));
    default:
      return Refuse(LogicalTypeName(logType) + " values cannot be sent as parameters");
  }
}

std::string LogicalTypeName(std::uint16_t logType) {
  // The index is the logical type number, so entries must keep their places; nullptr fills a
  // number without a name.
  static const char* const kNames[] = {
      "fldUNKNOWN",  "fldZSTRING",   "fldDATE",   "fldBLOB",   "fldBOOL",
      "fldINT16",    "fldINT32",     "fldFLOAT",  "fldBCD",    "fldBYTES",
      "fldTIME",     "fldTIMESTAMP", "fldUINT16", "fldUINT32", nullptr,
      "fldVARBYTES", nullptr,        nullptr,     "fldINT64",  "fldUINT64",
      "fldADT",      "fldARRAY",     nullptr,     nullptr,     "fldDATETIME"};
  // The bound is tested before the lookup: 99 lies past the table and 14 meets a nullptr, and both
  // get the plain number.
  if (logType < std::size(kNames) && kNames[logType]) {
    return std::string(kNames[logType]) + " (logical type " + std::to_string(logType) + ")";
  }
  return "logical type " + std::to_string(logType);
}

}  // namespace bwk
