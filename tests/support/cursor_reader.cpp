#include "tests/support/cursor_reader.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>

namespace bwk::test {
namespace {

void Check(SQLResult rc, const char* what) {
  if (rc != SQL_SUCCESS)
    throw std::runtime_error(std::string(what) + " returned " + std::to_string(rc));
}

std::string BcdText(const TBcd& bcd) {
  int places = bcd.SignSpecialPlaces & 0x3F;
  std::string digits;
  for (int i = 0; i < bcd.Precision; ++i) {
    int nibble = (bcd.Fraction[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
    digits += static_cast<char>('0' + nibble);
  }
  if (places > 0) digits.insert(digits.size() - places, ".");
  return (bcd.SignSpecialPlaces & 0x80 ? "-" : "") + digits;
}

}  // namespace

Held<ISQLCursor> Query(ISQLConnection* conn, const std::string& sql) {
  Held<ISQLCommand> command;
  Check(conn->getSQLCommand(command.Out()), "getSQLCommand");
  Held<ISQLCursor> cursor;
  SQLResult rc = command->executeImmediate(sql.c_str(), cursor.Out());
  if (rc != SQL_SUCCESS || !cursor) {
    throw std::runtime_error("query " + sql + " returned " + std::to_string(rc) + ": " +
                             ErrorText(command.get()));
  }
  return cursor;
}

ColumnDescription Describe(ISQLCursor* cursor, std::uint16_t column) {
  ColumnDescription d;
  std::uint16_t len = 0;
  Check(cursor->getColumnNameLength(column, &len), "getColumnNameLength");
  std::vector<char> name(len + 1u);
  Check(cursor->getColumnName(column, name.data()), "getColumnName");
  d.name = name.data();
  Check(cursor->getColumnType(column, &d.type, &d.subtype), "getColumnType");
  Check(cursor->getColumnLength(column, &d.length), "getColumnLength");
  Check(cursor->getColumnPrecision(column, &d.precision), "getColumnPrecision");
  Check(cursor->getColumnScale(column, &d.scale), "getColumnScale");
  std::int32_t flag = 0;
  Check(cursor->isNullable(column, &flag), "isNullable");
  d.nullable = flag != 0;
  Check(cursor->isAutoIncrement(column, &flag), "isAutoIncrement");
  d.autoIncrement = flag != 0;
  return d;
}

std::vector<ColumnDescription> DescribeAll(ISQLCursor* cursor) {
  std::uint16_t count = 0;
  Check(cursor->getColumnCount(&count), "getColumnCount");
  std::vector<ColumnDescription> all;
  for (std::uint16_t c = 1; c <= count; ++c) all.push_back(Describe(cursor, c));
  return all;
}

std::string ValueText(ISQLCursor* cursor, std::uint16_t column) {
  ColumnDescription d = Describe(cursor, column);
  std::int32_t blank = 0;
  char buf[64] = {};
  std::string text;
  SQLResult rc = SQL_SUCCESS;
  switch (d.type) {
    case fldINT16:
    case fldBOOL: {
      std::int16_t v = 0;
      rc = cursor->getShort(column, &v, &blank);
      text =
          d.type == fldBOOL ? (static_cast<std::uint8_t>(v) ? "true" : "false") : std::to_string(v);
      break;
    }
    case fldINT32: {
      std::int32_t v = 0;
      rc = cursor->getLong(column, &v, &blank);
      text = std::to_string(v);
      break;
    }
    case fldFLOAT: {
      double v = 0;
      rc = cursor->getDouble(column, &v, &blank);
      std::snprintf(buf, sizeof buf, "%.15g", v);
      text = buf;
      break;
    }
    case fldINT64:
    case fldBCD: {
      TBcd v{};
      rc = cursor->getBcd(column, &v, &blank);
      text = BcdText(v);
      break;
    }
    case fldDATETIME: {
      TSQLTimeStamp v{};
      rc = cursor->getTimeStamp(column, &v, &blank);
      std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%03u", v.Year, v.Month, v.Day,
                    v.Hour, v.Minute, v.Second, v.Fractions);
      text = buf;
      break;
    }
    case fldDATE:
    case fldTIME: {
      std::int32_t v[2] = {};
      rc = d.type == fldDATE ? cursor->getDate(column, v, &blank)
                             : cursor->getTime(column, v, &blank);
      text = std::to_string(v[0]);
      break;
    }
    case fldVARBYTES: {
      std::vector<unsigned char> bytes(d.length + 1u);
      rc = cursor->getBytes(column, bytes.data(), &blank);
      for (std::uint32_t i = 0; i < d.length; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        text += buf;
      }
      break;
    }
    case fldBLOB: {
      std::uint32_t size = 0;
      rc = cursor->getBlobSize(column, &size, &blank);
      text = "blob:" + std::to_string(size);
      break;
    }
    default: {
      std::vector<char> s(d.length + 1u);
      rc = cursor->getString(column, s.data(), &blank);
      text = s.data();
      break;
    }
  }
  if (rc != SQL_SUCCESS) {
    throw std::runtime_error("getter for column " + std::to_string(column) + " returned " +
                             std::to_string(rc) + ": " + ErrorText(cursor));
  }
  return blank ? "NULL" : text;
}

std::vector<std::vector<std::string>> ReadAll(ISQLCursor* cursor) {
  std::uint16_t count = 0;
  Check(cursor->getColumnCount(&count), "getColumnCount");
  std::vector<std::vector<std::string>> rows;
  while (cursor->next() == SQL_SUCCESS) {
    std::vector<std::string> row;
    for (std::uint16_t c = 1; c <= count; ++c) row.push_back(ValueText(cursor, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Scalar(ISQLConnection* conn, const std::string& sql) {
  auto cursor = Query(conn, sql);
  if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row from " + sql);
  return ValueText(cursor.get(), 1);
}

}  // namespace bwk::test
