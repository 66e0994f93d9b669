// Statement parameters as a host passes them to setParameter: each value
// laid out as the getter of its logical type writes it.
#ifndef BWK_TESTS_SUPPORT_HOST_PARAMETERS_H
#define BWK_TESTS_SUPPORT_HOST_PARAMETERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "dbxpress.h"

namespace bwk::test {

struct HostParameter {
  std::uint16_t type = fldUNKNOWN;
  std::uint16_t subType = 0;
  std::vector<char> bytes;  // the value's layout; Length is its size
  bool isNull = false;

  static HostParameter Text(const std::string& text);  // NUL-terminated
  static HostParameter Int16(std::int16_t value);
  static HostParameter Int32(std::int32_t value);
  static HostParameter Bool(bool value);  // a 16-bit value
  static HostParameter Double(double value);
  // A TBcd of a plain decimal text ("-12.50"), packed as the cursor's getBcd
  // packs the server's text: integer digits without leading zeros (at least
  // one), every fraction digit as written.
  static HostParameter Bcd(const std::string& decimal, std::uint16_t type = fldBCD);
  static HostParameter Date(std::int32_t dayNumber);
  static HostParameter Time(std::int32_t milliseconds);
  static HostParameter Stamp(int year, int month, int day, int hour, int minute, int second,
                             int milliseconds);
  static HostParameter Bytes(const std::string& bytes, std::uint16_t type = fldVARBYTES);
  static HostParameter Memo(const std::string& text);   // fldBLOB, subtype memo
  static HostParameter Blob(const std::string& bytes);  // fldBLOB, binary
  static HostParameter Null(std::uint16_t type);
};

// setParameter for input parameter `number`.
SQLResult SetParameter(ISQLCommand* command, std::uint16_t number, const HostParameter& p);

// Sets `values` as parameters 1, 2, ...; throws std::runtime_error with the
// command's error text when one is refused.
void SetParameters(ISQLCommand* command, const std::vector<HostParameter>& values);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_HOST_PARAMETERS_H
