#include "tools/dbxsql/cursor_reader.h"

#include <cstring>
#include <vector>

#include "tools/dbxsql/driver_host.h"
#include "tools/dbxsql/value_text.h"

namespace bwk::dbxsql {
namespace {

// What a getter answered: its result code and the null flag.
struct Got {
  SQLResult rc = SQL_SUCCESS;
  std::int32_t blank = 0;
};

Cell FailedCell(ISQLCursor* cursor, SQLResult rc) {
  std::string why = ErrorText(cursor);
  if (why.empty()) why = "result code " + std::to_string(rc);
  Cell cell;
  cell.failed = true;
  cell.text = "<error: " + why + ">";
  return cell;
}

// Runs a getter and turns a failure or a null into its cell; `show` makes
// the text of a value that arrived.
template <class Get, class Show>
Cell Read(ISQLCursor* cursor, Get get, Show show) {
  Got got;
  got.rc = get(&got.blank);
  if (got.rc != SQL_SUCCESS) return FailedCell(cursor, got.rc);
  Cell cell;
  if (got.blank) {
    cell.isNull = true;
    return cell;
  }
  show(cell);
  return cell;
}

// getBytes reports no count: it writes the value's bytes and nothing else.
// Reading into two buffers prefilled differently shows where writing
// stopped, since a written byte is the same in both.
Cell ReadBytes(ISQLCursor* cursor, std::uint16_t c, const Column& column) {
  std::vector<unsigned char> zeros(column.length + 1u, 0x00);
  std::vector<unsigned char> ones(column.length + 1u, 0xFF);
  Got second;
  Cell cell = Read(
      cursor, [&](std::int32_t* blank) { return cursor->getBytes(c, zeros.data(), blank); },
      [&](Cell& out) {
        second.rc = cursor->getBytes(c, ones.data(), &second.blank);
        std::size_t n = 0;
        while (n < column.length && zeros[n] == ones[n]) ++n;
        out.content.assign(reinterpret_cast<const char*>(zeros.data()), n);
        out.text = HexText(out.content);
      });
  return second.rc == SQL_SUCCESS ? cell : FailedCell(cursor, second.rc);
}

Cell ReadBlob(ISQLCursor* cursor, std::uint16_t c) {
  std::uint32_t size = 0;
  SQLResult rc = SQL_SUCCESS;
  Cell cell = Read(
      cursor, [&](std::int32_t* blank) { return cursor->getBlobSize(c, &size, blank); },
      [&](Cell& out) {
        out.content.assign(size, '\0');
        std::int32_t blank = 0;
        rc = cursor->getBlob(c, out.content.data(), &blank, size);
        out.text = "<blob " + std::to_string(size) + " bytes>";
      });
  return rc == SQL_SUCCESS ? cell : FailedCell(cursor, rc);
}

Cell ReadString(ISQLCursor* cursor, std::uint16_t c, const Column& column) {
  std::vector<char> buffer(column.length + 1u, '\0');
  return Read(
      cursor, [&](std::int32_t* blank) { return cursor->getString(c, buffer.data(), blank); },
      [&](Cell& out) { out.text = buffer.data(); });
}

Cell ReadInteger(ISQLCursor* cursor, std::uint16_t c, const Column& column) {
  switch (column.type) {
    case fldBOOL: {
      // The boolean getter writes one byte.
      std::uint8_t v[2] = {};
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getShort(c, v, blank); },
          [&](Cell& out) { out.text = v[0] ? "true" : "false"; });
    }
    case fldINT16:
    case fldUINT16: {
      std::int16_t v = 0;
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getShort(c, &v, blank); },
          [&](Cell& out) {
            out.text = column.type == fldINT16 ? std::to_string(v)
                                               : std::to_string(static_cast<std::uint16_t>(v));
          });
    }
    default: {
      std::int32_t v = 0;
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getLong(c, &v, blank); },
          [&](Cell& out) {
            out.text = column.type == fldINT32 ? std::to_string(v)
                                               : std::to_string(static_cast<std::uint32_t>(v));
          });
    }
  }
}

Cell ReadCell(ISQLCursor* cursor, std::uint16_t c, const Column& column) {
  switch (column.type) {
    case fldBOOL:
    case fldINT16:
    case fldUINT16:
    case fldINT32:
    case fldUINT32:
      return ReadInteger(cursor, c, column);
    case fldINT64:
    case fldBCD: {
      TBcd v{};
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getBcd(c, &v, blank); },
          [&](Cell& out) { out.text = BcdText(v); });
    }
    case fldFLOAT: {
      double v = 0;
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getDouble(c, &v, blank); },
          [&](Cell& out) { out.text = DoubleText(v); });
    }
    case fldDATETIME: {
      TSQLTimeStamp v{};
      return Read(
          cursor, [&](std::int32_t* blank) { return cursor->getTimeStamp(c, &v, blank); },
          [&](Cell& out) { out.text = TimeStampText(v); });
    }
    case fldDATE:
    case fldTIME: {
      std::int32_t v[2] = {};  // both getters clear 8 bytes
      return Read(
          cursor,
          [&](std::int32_t* blank) {
            return column.type == fldDATE ? cursor->getDate(c, v, blank)
                                          : cursor->getTime(c, v, blank);
          },
          [&](Cell& out) {
            out.text = column.type == fldDATE ? DayNumberText(v[0]) : TimeOfDayText(v[0]);
          });
    }
    case fldBYTES:
    case fldVARBYTES:
      return ReadBytes(cursor, c, column);
    case fldBLOB:
      return ReadBlob(cursor, c);
    default:
      return ReadString(cursor, c, column);
  }
}

}  // namespace

bool DescribeColumns(ISQLCursor* cursor, std::vector<Column>& columns, std::string& error) {
  columns.clear();
  std::uint16_t count = 0;
  if (cursor->getColumnCount(&count) != SQL_SUCCESS) {
    error = ErrorText(cursor);
    return false;
  }
  for (std::uint16_t c = 1; c <= count; ++c) {
    Column d;
    std::uint16_t nameLength = 0;
    std::int32_t nullable = 0, autoIncrement = 0;
    bool ok = cursor->getColumnNameLength(c, &nameLength) == SQL_SUCCESS;
    std::vector<char> name(nameLength + 1u, '\0');
    ok = ok && cursor->getColumnName(c, name.data()) == SQL_SUCCESS &&
         cursor->getColumnType(c, &d.type, &d.subtype) == SQL_SUCCESS &&
         cursor->getColumnLength(c, &d.length) == SQL_SUCCESS &&
         cursor->getColumnPrecision(c, &d.precision) == SQL_SUCCESS &&
         cursor->getColumnScale(c, &d.scale) == SQL_SUCCESS &&
         cursor->isNullable(c, &nullable) == SQL_SUCCESS &&
         cursor->isAutoIncrement(c, &autoIncrement) == SQL_SUCCESS;
    if (!ok) {
      error = ErrorText(cursor);
      return false;
    }
    d.name = name.data();
    d.nullable = nullable != 0;
    d.autoIncrement = autoIncrement != 0;
    columns.push_back(std::move(d));
  }
  return true;
}

bool ReadResult(ISQLCursor* cursor, ResultSet& result, std::string& error) {
  result.rows.clear();
  if (!DescribeColumns(cursor, result.columns, error)) return false;
  SQLResult rc;
  while ((rc = cursor->next()) == SQL_SUCCESS) {
    std::vector<Cell> row;
    row.reserve(result.columns.size());
    for (std::size_t i = 0; i < result.columns.size(); ++i) {
      row.push_back(ReadCell(cursor, static_cast<std::uint16_t>(i + 1), result.columns[i]));
    }
    result.rows.push_back(std::move(row));
  }
  if (rc != DBXERR_EOF) {
    error = ErrorText(cursor);
    return false;
  }
  return true;
}

}  // namespace bwk::dbxsql
