/*
 * Produces two strings for one column value that a test can compare: the value a getter ought to
 * deliver, worked out from the server's printed text, and the value it did deliver, decoded from
 * the bytes it wrote. Expect picks a parser by logical type and ends in a canonical string or a
 * refusal. ReadCell sizes a guarded buffer, calls the getter, checks the bytes past the writable
 * part and decodes the rest. The switches over the logical type have to agree, since a type's
 * width, getter and decoding belong together. Doubles and timestamps go through the same formatter
 * on both sides.
 */
#include "tests/integration/type_reading_rules.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/host.h"

namespace bwk::test {
namespace {

// Digits are packed two to a byte, so reading at most 64 of them keeps the index into Fraction at
// 31 or below.
constexpr int kBcdDigits = 64;
// The bounds are compared with astronomical years, so -32768 stands for 32769 BC (1 - 32769).
constexpr long long kMinYear = -32768;
constexpr long long kMaxYear = 32767;
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

ExpectedCell Refused() {
  ExpectedCell cell;
  cell.refused = true;
  return cell;
}

ExpectedCell Cell(std::string canonical, std::size_t bytes = 0) {
  ExpectedCell cell;
  cell.canonical = std::move(canonical);
  cell.bytes = bytes;
  return cell;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, so two
// results match only when the doubles do. It ignores the locale and prints a negative zero as
// "-0". NaN is caught first, which drops its sign.
std::string DoubleText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  char text[40];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

ExpectedCell ExpectInteger(std::string_view text, long long min, long long max) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text has to be consumed: "12a" stops early and an empty text sets ec, and both are
  // refused like a number out of range.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) {
    return Refused();
  }
  return Cell(std::to_string(v));
}

// Sign, integer digits without leading zeros (at least one), and "." with
// the fraction digits when there are any.
std::string DecimalText(bool negative, std::string integer, const std::string& fraction) {
  // When there is nothing but zeros, find_first_not_of returns npos and erase clears the string,
  // which the next line turns back into a single "0".
  integer.erase(0, integer.find_first_not_of('0'));
  if (integer.empty()) integer = "0";
  // The sign is lost only when both parts are zero: "-0.000" becomes "0.000", while "-0.05" keeps
  // its minus.
  bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
}

ExpectedCell ExpectDecimal(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) {
    return Refused();  // NaN, Infinity, -Infinity
  }
  std::size_t dot = text.find('.');
  std::string integer(text.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
  integer.erase(0, integer.find_first_not_of('0'));
  // An integer part of zero still counts as one digit, so "0.05" counts three. A fraction that
  // passes the limit therefore has at most 63 digits, which fits the six bits BcdCanonical reads
  // for the places.
  std::size_t digits = std::max<std::size_t>(integer.size(), 1) + fraction.size();
  // Zeros go one at a time and only while the value is too long. With 60 integer digits and the
  // fraction "12000" the count is 65, so one zero is dropped and "1200" stays.
  while (digits > kBcdDigits && !fraction.empty() && fraction.back() == '0') {
    fraction.pop_back();
    --digits;
  }
  if (digits > kBcdDigits) return Refused();
  return Cell(DecimalText(negative, integer, fraction));
}

ExpectedCell ExpectDouble(std::string_view text, bool money) {
  std::string t(text);
  bool negative = false;
  if (money) {
    // Money may show a negative amount in parentheses or with a minus. "($1,234.50)" sets negative
    // and leaves "1234.50" once the signs and separators are gone; "-$3.00" gives -3.
    if (t.size() > 1 && t.front() == '(' && t.back() == ')') {
      negative = true;
      t = t.substr(1, t.size() - 2);
    }
    if (!t.empty() && t[0] == '-') {
      negative = !negative;
      t.erase(0, 1);
    }
    std::string plain;
    for (char c : t) {
      if (c != '$' && c != ',') plain += c;
    }
    t = plain;
  }
  if (t == "NaN") return Cell("NaN");
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size()) return Refused();
  // ERANGE is also set for results too small for a normal double, and those are kept as rounded.
  // The isinf test limits the refusal to overflow, such as "1e400"; a printed "Infinity" sets no
  // errno and is accepted.
  if (errno == ERANGE && std::isinf(v)) return Refused();
  return Cell(DoubleText(negative ? -v : v));
}

// A date, time or timestamp as the server prints it in the ISO style.
struct Printed {
  // When this is set, the other fields keep their zeros and are no calendar date.
  bool infinite = false;
  long long year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool ParseTime(const std::string& text, Printed& p) {
  int used = 0;
  // %n stores how far the scan got but is not counted in the result, so 3 means that all the
  // fields were read.
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &p.hour, &p.minute, &p.second, &used) != 3) {
    return false;
  }
  if (text[used] == '.') {
    std::string digits;
    for (std::size_t i = used + 1;
         i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      digits += text[i];
    }
    // Padding and then cutting gives milliseconds without rounding: "5" becomes 500, and "9999"
    // becomes 999 without carrying into the seconds.
    digits = (digits + "000").substr(0, 3);
    p.millisecond = std::stoi(digits);
  }
  return true;  // an offset after the time is dropped
}

// Splits the text at spaces into an optional date, an optional time and an optional trailing "BC".
// It returns false when the pieces don't match what the caller asked for, and the caller then
// reports the raw text.
bool ParsePrinted(std::string_view text, bool hasDate, bool hasTime, Printed& p) {
  if (text == "infinity" || text == "-infinity") {
    p.infinite = true;
    return true;
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The last piece ends at text.size(), which moves start one past the end and stops the loop. An
  // empty text still yields one empty piece.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(' ', start), text.size());
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  bool bc = pieces.size() > 1 && pieces.back() == "BC";
  if (bc) pieces.pop_back();
  if (pieces.size() != (hasDate ? 1u : 0u) + (hasTime ? 1u : 0u)) return false;
  if (hasDate && std::sscanf(pieces[0].c_str(), "%lld-%d-%d", &p.year, &p.month, &p.day) != 3) {
    return false;
  }
  // 44 BC becomes -43 and 1 BC becomes 0, the numbering that the range checks and std::chrono use.
  if (bc) p.year = 1 - p.year;
  return !hasTime || ParseTime(pieces.back(), p);
}

ExpectedCell ExpectDate(std::string_view text) {
  Printed p;
  // A text that can't be parsed is not a refusal: it becomes a string no day number equals, so the
  // mismatch shows the text itself.
  if (!ParsePrinted(text, true, false, p)) return Cell("unparsed date " + std::string(text));
  // Infinite values have to leave here, because their month and day are 0 and would make no valid
  // date below.
  if (p.infinite || p.year < kMinYear || p.year > kMaxYear) return Refused();
  using namespace std::chrono;
  // The standard library's proleptic Gregorian calendar, year 0 included.
  const sys_days day{year{static_cast<int>(p.year)} / p.month / p.day};
  const sys_days dayOne{year{1} / January / 1};
  return Cell(std::to_string((day - dayOne).count() + 1));
}

ExpectedCell ExpectTime(std::string_view text) {
  Printed p;
  if (!ParsePrinted(text, false, true, p)) return Cell("unparsed time " + std::string(text));
  // For 12:30:45.5 this is ((12 * 60 + 30) * 60 + 45) * 1000 + 500 = 45045500.
  return Cell(std::to_string(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond));
}

// Milliseconds are printed with three digits even when zero, so a whole second ends in ".000" on
// the expected and on the written side alike.
std::string TimeStampText(long long y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s,
                          unsigned ms) {
  char text[80];
  std::snprintf(text, sizeof text, "%lld-%02u-%02u %02u:%02u:%02u.%03u", y, mo, d, h, mi, s, ms);
  return text;
}

ExpectedCell ExpectTimeStamp(std::string_view text) {
  Printed p;
  if (!ParsePrinted(text, true, true, p)) return Cell("unparsed timestamp " + std::string(text));
  if (p.infinite || p.year < kMinYear || p.year > kMaxYear) return Refused();
  return Cell(TimeStampText(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond));
}

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 0x0F];
  }
  return hex;
}

ExpectedCell ExpectBytes(std::string_view text) {
  // Only the server's hex output is understood. "\x00ff" gives "00ff" and a count of 2; a text in
  // another format becomes a message that cannot match.
  if (text.substr(0, 2) != "\\x" || text.size() % 2 != 0) {
    return Cell("not a hex bytea text " + std::string(text));
  }
  std::string hex(text.substr(2));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Cell(hex, hex.size() / 2);
}

// How many bytes a getter may write for a column of the given length.
std::size_t Width(std::uint16_t logicalType, std::uint32_t length) {
  switch (logicalType) {
    case fldBOOL:
      // getShort serves booleans too, but one byte is all it may write for them, so a second one
      // would land in the guard.
      return 1;
    case fldINT16:
      return 2;
    case fldINT32:
      return 4;
    case fldFLOAT:
      return 8;
    case fldINT64:
    case fldBCD:
      return sizeof(TBcd);
    case fldDATE:
    case fldTIME:
      return 8;
    case fldDATETIME:
      return sizeof(TSQLTimeStamp);
    case fldVARBYTES:
      return length;
    default:
      return length + 1u;
  }
}

// Booleans share getShort with 16-bit integers, and 64-bit integers share getBcd with numerics.
// Width and WrittenCanonical group the types to suit, so a change here has to be made there as
// well.
SQLResult CallGetter(ISQLCursor* cursor, std::uint16_t logicalType, std::uint16_t column,
                     void* value, std::int32_t* blank) {
  switch (logicalType) {
    case fldBOOL:
    case fldINT16:
      return cursor->getShort(column, value, blank);
    case fldINT32:
      return cursor->getLong(column, value, blank);
    case fldFLOAT:
      return cursor->getDouble(column, value, blank);
    case fldINT64:
    case fldBCD:
      return cursor->getBcd(column, value, blank);
    case fldDATE:
      return cursor->getDate(column, value, blank);
    case fldTIME:
      return cursor->getTime(column, value, blank);
    case fldDATETIME:
      return cursor->getTimeStamp(column, value, blank);
    case fldVARBYTES:
      return cursor->getBytes(column, value, blank);
    default:
      return cursor->getString(column, value, blank);
  }
}

template <class T>
T At(const std::vector<std::uint8_t>& buffer) {
  // Copying avoids reading a T through a byte pointer that may not be aligned for it. The buffer
  // must hold at least sizeof(T) bytes.
  T v;
  std::memcpy(&v, buffer.data(), sizeof v);
  return v;
}

// Takes the high half of each byte first, then places the point from the low six bits of
// SignSpecialPlaces. Bytes 12 34 with precision 4 and two places give "12.34"; a single digit 5
// with two places is padded to "05" and gives "0.05".
std::string BcdCanonical(const TBcd& bcd) {
  std::string digits;
  for (int i = 0; i < bcd.Precision && i < kBcdDigits; ++i) {
    digits += static_cast<char>('0' + ((bcd.Fraction[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F));
  }
  std::size_t places = bcd.SignSpecialPlaces & 0x3F;
  if (digits.size() < places) digits.insert(0, places - digits.size(), '0');
  std::string integer = digits.substr(0, digits.size() - places);
  integer.erase(0, integer.find_first_not_of('0'));
  if (integer.empty()) integer = "0";
  std::string fraction = digits.substr(digits.size() - places);
  // The sign as stored, so that a negative zero shows.
  return (bcd.SignSpecialPlaces & 0x80 ? "-" : "") + integer +
         (fraction.empty() ? "" : "." + fraction);
}

std::string WrittenCanonical(std::uint16_t logicalType, const std::vector<std::uint8_t>& buffer,
                             std::size_t width, std::size_t bytes) {
  switch (logicalType) {
    case fldBOOL:
      return std::to_string(buffer[0]);
    case fldINT16:
      return std::to_string(At<std::int16_t>(buffer));
    case fldINT32:
      return std::to_string(At<std::int32_t>(buffer));
    case fldFLOAT:
      return DoubleText(At<double>(buffer));
    case fldINT64:
    case fldBCD:
      return BcdCanonical(At<TBcd>(buffer));
    case fldDATE:
    case fldTIME: {
      std::int32_t words[2];
      std::memcpy(words, buffer.data(), sizeof words);
      // The value is in the first word. A second word other than zero adds a note, which makes the
      // comparison fail.
      return std::to_string(words[0]) + (words[1] == 0 ? "" : " (second word not zero)");
    }
    case fldDATETIME: {
      auto t = At<TSQLTimeStamp>(buffer);
      return TimeStampText(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Fractions);
    }
    case fldVARBYTES:
      return Hex(buffer.data(), std::min(bytes, width));
    default: {
      const char* text = reinterpret_cast<const char*>(buffer.data());
      // The length is bounded by width, so a missing NUL doesn't pull guard bytes into the text.
      return std::string(text, strnlen(text, width));
    }
  }
}

}  // namespace

ExpectedCell Expect(std::uint16_t logicalType, std::uint16_t subType, std::string_view text) {
  switch (logicalType) {
    case fldBOOL:
      return Cell(text == "t" ? "1" : text == "f" ? "0" : "not a boolean " + std::string(text));
    case fldINT16:
      return ExpectInteger(text, -32768, 32767);
    case fldINT32:
      return ExpectInteger(text, INT32_MIN, INT32_MAX);
    case fldINT64:
    case fldBCD:
      return ExpectDecimal(text);
    case fldFLOAT:
      // The subtype matters only here: it tells money, with its currency signs and separators,
      // from a plain float.
      return ExpectDouble(text, subType == fldstMONEY);
    case fldDATE:
      return ExpectDate(text);
    case fldTIME:
      return ExpectTime(text);
    case fldDATETIME:
      return ExpectTimeStamp(text);
    case fldVARBYTES:
      return ExpectBytes(text);
    case fldZSTRING:
      return Cell(std::string(text));
    default:
      return Cell("no rule for logical type " + std::to_string(logicalType));
  }
}

CellReading ReadCell(ISQLCursor* cursor, std::uint16_t column, std::uint16_t logicalType,
                     std::uint32_t length, std::size_t bytes) {
  const std::size_t width = Width(logicalType, length);
  std::vector<std::uint8_t> buffer(width + kGuardBytes, kGuard);
  // Starts out nonzero, so a getter that succeeds without setting it is reported as null instead
  // of passing as a value.
  std::int32_t blank = 0x5A5A5A5A;
  CellReading reading;
  reading.rc = CallGetter(cursor, logicalType, column, buffer.data(), &blank);
  reading.blank = reading.rc == SQL_SUCCESS && blank != 0;
  reading.error = ErrorText(cursor);
  // A var-bytes value writes its bytes alone; the other getters stay within
  // the width of their logical type.
  std::size_t writable = logicalType == fldVARBYTES && reading.rc == SQL_SUCCESS && !reading.blank
                             ? std::min(bytes, width)
                             : width;
  for (std::size_t i = writable; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) reading.inBounds = false;
  }
  if (reading.rc == SQL_SUCCESS && !reading.blank) {
    reading.canonical = WrittenCanonical(logicalType, buffer, width, bytes);
  }
  return reading;
}

SQLResult RefusalCode(std::uint16_t logicalType) {
  switch (logicalType) {
    case fldDATE:
    case fldTIME:
    case fldDATETIME:
      return DBXERR_INVALIDFORMAT;
    default:
      return SQL_ERROR;
  }
}

}  // namespace bwk::test
