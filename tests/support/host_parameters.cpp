/*
 * Builds parameter values as raw bytes plus a type code, then passes them to a command. The
 * fixed-size types go through Fixed, which copies the value's memory as it is; text and binary
 * data are copied byte by byte. SetParameter hands the driver a scratch copy of those bytes, and
 * SetParameters numbers a whole list from 1.
 */
#include "tests/support/host_parameters.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "hostkit/error_text.h"

namespace bwk::test {
namespace {

// The byte count, later passed as the length, is the size of T, so callers must pass exactly the
// width the type code calls for.
template <class T>
HostParameter Fixed(std::uint16_t type, const T& value) {
  HostParameter p;
  p.type = type;
  p.bytes.resize(sizeof value);
  std::memcpy(p.bytes.data(), &value, sizeof value);
  return p;
}

}  // namespace

HostParameter HostParameter::Text(const std::string& text) {
  HostParameter p;
  p.type = fldZSTRING;
  p.bytes.assign(text.begin(), text.end());
  // The terminator counts in the length: "ab" gives 3 bytes, and an empty text gives 1, so it
  // still has a buffer.
  p.bytes.push_back('\0');
  return p;
}

HostParameter HostParameter::Int16(std::int16_t value) {
  return Fixed(fldINT16, value);
}

HostParameter HostParameter::Int32(std::int32_t value) {
  return Fixed(fldINT32, value);
}

HostParameter HostParameter::Bool(bool value) {
  // The cast sets the width: a plain bool would be copied with its own size instead of two bytes.
  return Fixed(fldBOOL, static_cast<std::uint16_t>(value ? 1 : 0));
}

HostParameter HostParameter::Double(double value) {
  return Fixed(fldFLOAT, value);
}

// The input is not checked: anything besides a leading minus, digits and one point would be packed
// as wrong digits. For "-12.50" the digits are "1250", Precision is 4, SignSpecialPlaces is 0x82
// and Fraction starts 0x12 0x50.
HostParameter HostParameter::Bcd(const std::string& decimal, std::uint16_t type) {
  std::string rest = decimal;
  bool negative = !rest.empty() && rest[0] == '-';
  if (negative) rest.erase(0, 1);
  std::size_t dot = rest.find('.');
  std::string integer = rest.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : rest.substr(dot + 1);
  // The cap at size - 1 keeps the last digit when all are zeros: "007" becomes "7" and "000"
  // becomes "0".
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  // As the driver's getters make it: no digit before the point below 1.
  if (integer == "0" && !fraction.empty()) integer.clear();
  // "0.05" has lost its integer digit by now, leaving "05": Precision 2, two decimal places and a
  // first byte of 0x05.
  std::string digits = integer + fraction;
  TBcd bcd{};
  bcd.Precision = static_cast<std::uint8_t>(digits.size());
  bcd.SignSpecialPlaces = static_cast<std::uint8_t>(fraction.size() | (negative ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    int digit = digits[i] - '0';
    // Two digits share a byte, the first in the high half. The |= relies on the zeroed record, and
    // an odd count leaves the last low half zero: "125" packs as 0x12 0x50.
    bcd.Fraction[i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? digit << 4 : digit);
  }
  return Fixed(type, bcd);
}

HostParameter HostParameter::Date(std::int32_t dayNumber) {
  return Fixed(fldDATE, dayNumber);
}

HostParameter HostParameter::Time(std::int32_t milliseconds) {
  return Fixed(fldTIME, milliseconds);
}

HostParameter HostParameter::Stamp(int year, int month, int day, int hour, int minute, int second,
                                   int milliseconds) {
  TSQLTimeStamp s{};
  s.Year = static_cast<std::int16_t>(year);
  s.Month = static_cast<std::uint16_t>(month);
  s.Day = static_cast<std::uint16_t>(day);
  s.Hour = static_cast<std::uint16_t>(hour);
  s.Minute = static_cast<std::uint16_t>(minute);
  s.Second = static_cast<std::uint16_t>(second);
  s.Fractions = static_cast<std::uint32_t>(milliseconds);
  return Fixed(fldDATETIME, s);
}

HostParameter HostParameter::Bytes(const std::string& bytes, std::uint16_t type) {
  HostParameter p;
  p.type = type;
  // No terminator is added and zero bytes are kept. Empty input leaves no bytes, so SetParameter
  // passes a null pointer with length 0 but the null flag clear.
  p.bytes.assign(bytes.begin(), bytes.end());
  return p;
}

HostParameter HostParameter::Memo(const std::string& text) {
  HostParameter p = Bytes(text, fldBLOB);
  p.subType = fldstMEMO;
  return p;
}

HostParameter HostParameter::Blob(const std::string& bytes) {
  return Bytes(bytes, fldBLOB);
}

HostParameter HostParameter::Null(std::uint16_t type) {
  HostParameter p;
  p.type = type;
  p.isNull = true;
  return p;
}

SQLResult SetParameter(ISQLCommand* command, std::uint16_t number, const HostParameter& p) {
  // The host's buffer is a copy the driver may not keep: it is overwritten
  // right after the call.
  std::vector<char> buffer = p.bytes;
  SQLResult rc = command->setParameter(number, 0, paramIN, p.type, p.subType, 0, 0,
                                       static_cast<std::uint32_t>(buffer.size()),
                                       buffer.empty() ? nullptr : buffer.data(), p.isNull ? 1 : 0);
  // A driver that kept the pointer instead of the data would send this filler, or read freed
  // memory, when the statement runs.
  if (!buffer.empty()) std::memset(buffer.data(), 0x5A, buffer.size());
  return rc;
}

void SetParameters(ISQLCommand* command, const std::vector<HostParameter>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto number = static_cast<std::uint16_t>(i + 1);
    // Stops at the first refusal; parameters before it have already been set.
    if (SetParameter(command, number, values[i]) != SQL_SUCCESS) {
      throw std::runtime_error("setParameter " + std::to_string(number) + ": " +
                               hostkit::ErrorText(command));
    }
  }
}

}  // namespace bwk::test
