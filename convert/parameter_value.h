// A statement parameter as the host hands it to setParameter (a logical type
// and the bytes of its value, laid out as the matching getter writes them),
// turned into what goes to the server: the value's text, or its bytes in
// binary form. Nothing is ever quoted or escaped into the statement.
#ifndef BWK_CONVERT_PARAMETER_VALUE_H
#define BWK_CONVERT_PARAMETER_VALUE_H

#include <cstdint>
#include <string>

#include "common/status.h"

namespace bwk {

struct ParameterValue {
  std::string data;     // the text, or the bytes of a binary value
  bool isNull = false;  // sent as NULL; `data` is empty
  bool binary = false;  // bytes sent in binary form as bytea
};

// The value of logical type `logType` (subtype `subType`) at `value`:
//   fldZSTRING           a NUL-terminated text, never read past `length`
//                        bytes when `length` is not 0
//   fldINT16, fldINT32   the integer
//   fldBOOL              a 16-bit value: 0 false, anything else true
//   fldFLOAT             a double, written so that it reads back the same
//   fldBCD, fldINT64     a TBcd, every digit kept
//   fldDATE              the day number (0001-01-01 is day 1)
//   fldTIME              milliseconds since midnight
//   fldDATETIME          a TSQLTimeStamp, milliseconds kept
//   fldBYTES, fldVARBYTES  `length` bytes, binary
//   fldBLOB              `length` bytes: text for subtype memo, else binary
// `value` may be null only for zero bytes. A type outside this list, or a
// value that does not form a valid one of its type, fails with a text that
// says which.
Result<ParameterValue> ParameterFromHost(std::uint16_t logType, std::uint16_t subType,
                                         std::uint32_t length, const void* value);

// A NULL parameter.
ParameterValue NullParameter();

// "fldBLOB (logical type 3)", ..., "logical type 99" for a number without
// a name.
std::string LogicalTypeName(std::uint16_t logType);

}  // namespace bwk

#endif  // BWK_CONVERT_PARAMETER_VALUE_H
