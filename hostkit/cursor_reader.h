// Reads a cursor as a host does: the column descriptions, then row after
// row, each value through the getter that fits its column's logical type.
// A reader keeps one buffer a column, sized from the description, so
// reading a row allocates nothing once the buffers have grown; a caller may
// stop after any row and go on later, which is how results are paged.
#ifndef BWK_HOSTKIT_CURSOR_READER_H
#define BWK_HOSTKIT_CURSOR_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbxpress.h"
#include "hostkit/columns.h"

namespace bwk::hostkit {

// One value of the current row, as its getter delivered it. Which field
// holds it follows the column's logical type `type`.
struct Value {
  std::uint16_t type = fldUNKNOWN;
  std::uint16_t subtype = 0;   // the column's; tells a memo BLOB from a binary one
  SQLResult rc = SQL_SUCCESS;  // the getter's result; when not SQL_SUCCESS,
  std::string error;           // the cursor's text after the failure
  bool isNull = false;
  std::int64_t integer = 0;    // fldBOOL (0 or 1), fldINT16, fldUINT16, fldINT32, fldUINT32
  double real = 0;             // fldFLOAT
  TBcd bcd{};                  // fldBCD, fldINT64
  TSQLTimeStamp timeStamp{};   // fldDATETIME
  std::int32_t dayOrTime = 0;  // fldDATE: day number, 0001-01-01 being day 1;
                               // fldTIME: milliseconds since midnight
  std::string_view bytes;      // the text of string types; the bytes of fldBYTES,
                               // fldVARBYTES and fldBLOB. Valid until the
                               // column is read again.
  bool Failed() const { return rc != SQL_SUCCESS; }
};

class CursorReader {
 public:
  enum class Step { kRow, kEnd, kFailed };

  // Reads `cursor`, which the caller keeps alive, and describes its columns.
  // False, with the reason in `error`, when they cannot be described.
  bool Open(ISQLCursor* cursor, std::string& error);

  const std::vector<Column>& columns() const { return columns_; }

  // Steps to the next row. kFailed leaves the cursor's text in `error`.
  Step Next(std::string& error);

  // The value of column `index` (from 0) in the current row. A failing
  // getter gives a failed value, and reading may go on.
  const Value& Read(std::size_t index);

 private:
  struct Slot {
    Value value;
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> probe;  // getBytes' second buffer
  };

  void ReadInteger(std::uint16_t number, Slot& slot);
  void ReadFixed(std::uint16_t number, Slot& slot);
  void ReadBytes(std::uint16_t number, std::uint32_t length, Slot& slot);
  void ReadBlob(std::uint16_t number, Slot& slot);
  void ReadString(std::uint16_t number, std::uint32_t length, Slot& slot);
  void Fail(Slot& slot, SQLResult rc);

  ISQLCursor* cursor_ = nullptr;
  std::vector<Column> columns_;
  std::vector<Slot> slots_;
};

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_CURSOR_READER_H
