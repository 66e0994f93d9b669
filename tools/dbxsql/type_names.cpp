/*
 * Maps numeric field type and subtype codes to the constant names of dbxpress.h, and tells which
 * types count as numbers. The three functions are independent switches without shared state, so a
 * new code has to be added to each one it concerns.
 */
#include "tools/dbxsql/type_names.h"

#include "dbxpress.h"

namespace bwk::dbxsql {

std::string LogicalTypeName(std::uint16_t type) {
  switch (type) {
    case fldUNKNOWN:
      return "fldUNKNOWN";
    case fldZSTRING:
      return "fldZSTRING";
    case fldDATE:
      return "fldDATE";
    case fldBLOB:
      return "fldBLOB";
    case fldBOOL:
      return "fldBOOL";
    case fldINT16:
      return "fldINT16";
    case fldINT32:
      return "fldINT32";
    case fldFLOAT:
      return "fldFLOAT";
    case fldBCD:
      return "fldBCD";
    case fldBYTES:
      return "fldBYTES";
    case fldTIME:
      return "fldTIME";
    case fldTIMESTAMP:
      return "fldTIMESTAMP";
    case fldUINT16:
      return "fldUINT16";
    case fldUINT32:
      return "fldUINT32";
    case fldVARBYTES:
      return "fldVARBYTES";
    case fldINT64:
      return "fldINT64";
    case fldUINT64:
      return "fldUINT64";
    case fldADT:
      return "fldADT";
    case fldARRAY:
      return "fldARRAY";
    case fldDATETIME:
      return "fldDATETIME";
    default:
      return std::to_string(type);
  }
}

std::string SubTypeName(std::uint16_t subtype) {
  switch (subtype) {
    // Needs its own case, as the default would print "0" for a column without a subtype.
    case 0:
      return "";
    case fldstMONEY:
      return "fldstMONEY";
    case fldstMEMO:
      return "fldstMEMO";
    case fldstREADONLY:
      return "fldstREADONLY";
    case fldstFIXED:
      return "fldstFIXED";
    case fldstLARGEOBJECT:
      return "fldstLARGEOBJECT";
    default:
      return std::to_string(subtype);
  }
}

// A type not listed counts as not numeric, including dates, times and fldBOOL. The subtype is not
// looked at, so fldstMONEY has no effect here.
bool IsNumericType(std::uint16_t type) {
  switch (type) {
    case fldINT16:
    case fldINT32:
    case fldINT64:
    case fldUINT16:
    case fldUINT32:
    case fldUINT64:
    case fldFLOAT:
    case fldBCD:
      return true;
    default:
      return false;
  }
}

}  // namespace bwk::dbxsql
