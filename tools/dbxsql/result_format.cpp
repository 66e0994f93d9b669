/*
 * Turns result sets into text for the screen or for CSV, building each piece as a string in memory
 * and writing nothing out itself. The aligned and expanded layouts both start from Shown, which
 * escapes, cuts and measures the cells of a page, so a width from TablePageWidth agrees with the
 * table printed later. Callers that print page by page get widths that hold for that page alone.
 * The CSV functions bypass this step and work from the raw cell text, quoting it where needed.
 */
#include "tools/dbxsql/result_format.h"

#include <algorithm>
#include <vector>

#include "tools/dbxsql/display_width.h"
#include "tools/dbxsql/type_names.h"

namespace bwk::dbxsql {
namespace {

// Escapes line breaks and tabs so that a value stays on one line and its measured width holds. The
// null text is returned as it is, without escaping.
std::string Visible(const Cell& cell, const std::string& nullText) {
  if (cell.isNull) return nullText;
  if (cell.text.find_first_of("\n\r\t") == std::string::npos) return cell.text;
  std::string shown;
  for (char c : cell.text) {
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        shown += c;
    }
  }
  return shown;
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  // The min keeps the unsigned subtraction from wrapping when the text is wider than the column;
  // it then gets no fill.
  const std::string fill(width - std::min(width, DisplayWidth(text)), ' ');
  return right ? fill + text : text + fill;
}

std::string Centred(const std::string& text, std::size_t width) {
  const std::size_t free = width - std::min(width, DisplayWidth(text));
  // An odd blank goes to the right: three columns of text in a width of 6 get one blank before and
  // two after.
  return std::string(free / 2, ' ') + text + std::string(free - free / 2, ' ');
}

// One line of cells, " a | b ", without trailing blanks.
std::string Line(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? " | " : " ") + cells[i];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string CsvField(const Cell& cell, const std::string& nullText) {
  // A null with no text of its own leaves the field bare, while an empty value goes on to
  // AppendCsvField and becomes "", so a reader can tell the two apart.
  if (cell.isNull && nullText.empty()) return "";
  std::string field;
  AppendCsvField(field, cell.isNull ? nullText : cell.text);
  return field;
}

}  // namespace

std::string RowCountText(std::size_t rows) {
  return "(" + std::to_string(rows) + (rows == 1 ? " row)" : " rows)");
}

std::string CutForDisplay(const std::string& text, std::size_t width) {
  if (width == 0 || DisplayWidth(text) <= width) return text;
  const std::size_t marker = DisplayWidth(kCutMarker);
  // A width of 10 leaves 7 columns for the text before the marker. At 3 or less there is no room
  // for text.
  const std::size_t room = width > marker ? width - marker : 0;
  return text.substr(0, FittingBytes(text, room)) + kCutMarker;
}

namespace {

// A page's names and values as shown, each value's width on the screen,
// and each column's width.
struct ShownPage {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  // Kept beside the texts so that FormatTablePage can pad without measuring every value a second
  // time.
  std::vector<std::vector<std::size_t>> rowWidths;
  std::vector<std::size_t> widths;
};

// Columns start as wide as their names and grow with the values. Each row must hold at least as
// many cells as there are columns, since cells are taken by column index.
ShownPage Shown(const ResultSet& page, std::size_t maxValueWidth, const std::string& nullText) {
  const std::size_t n = page.columns.size();
  ShownPage shown;
  shown.names.resize(n);
  shown.widths.resize(n);
  for (std::size_t c = 0; c < n; ++c) {
    shown.names[c] = CutForDisplay(page.columns[c].name, maxValueWidth);
    shown.widths[c] = DisplayWidth(shown.names[c]);
  }
  shown.rows.reserve(page.rows.size());
  shown.rowWidths.reserve(page.rows.size());
  for (const auto& row : page.rows) {
    std::vector<std::string> line(n);
    std::vector<std::size_t> lineWidths(n);
    for (std::size_t c = 0; c < n; ++c) {
      line[c] = Visible(row[c], nullText);
      lineWidths[c] = DisplayWidth(line[c]);
      if (maxValueWidth != 0 && lineWidths[c] > maxValueWidth) {
        line[c] = CutForDisplay(line[c], maxValueWidth);
        // Measured again because the cut text need not fill the limit exactly.
        lineWidths[c] = DisplayWidth(line[c]);
      }
      shown.widths[c] = std::max(shown.widths[c], lineWidths[c]);
    }
    shown.rows.push_back(std::move(line));
    shown.rowWidths.push_back(std::move(lineWidths));
  }
  return shown;
}

// Drops the blanks at the end of the line that starts at `start`.
void TrimLine(std::string& text, std::size_t start) {
  while (text.size() > start && text.back() == ' ') text.pop_back();
}

}  // namespace

std::string FormatTablePage(const ResultSet& page, bool header, std::size_t maxValueWidth,
                            const std::string& nullText) {
  const std::size_t n = page.columns.size();
  const ShownPage shown = Shown(page, maxValueWidth, nullText);
  const std::vector<std::size_t>& widths = shown.widths;
  std::string text;
  if (header) {
    std::vector<std::string> centred;
    std::string rules;
    for (std::size_t c = 0; c < n; ++c) {
      centred.push_back(Centred(shown.names[c], widths[c]));
      // The two extra dashes cover the blank on either side of a value, which puts each "+" under
      // a "|".
      rules += (c ? "+" : "") + std::string(widths[c] + 2, '-');
    }
    text = Line(centred) + rules + "\n";
  }
  std::vector<bool> numeric(n);
  for (std::size_t c = 0; c < n; ++c) numeric[c] = IsNumericType(page.columns[c].type);
  for (std::size_t r = 0; r < shown.rows.size(); ++r) {
    // " a | b " with each value padded to its column, as Line joins them.
    const std::size_t start = text.size();
    for (std::size_t c = 0; c < n; ++c) {
      text += c ? " | " : " ";
      const std::size_t fill = widths[c] - std::min(widths[c], shown.rowWidths[r][c]);
      // A null in a numeric column stays on the left, like text.
      const bool right = numeric[c] && !page.rows[r][c].isNull;
      if (right) text.append(fill, ' ');
      text += shown.rows[r][c];
      if (!right) text.append(fill, ' ');
    }
    TrimLine(text, start);
    text += '\n';
  }
  return text;
}

std::size_t TablePageWidth(const ResultSet& page, std::size_t maxValueWidth,
                           const std::string& nullText) {
  std::size_t width = 0;
  // Each column takes its width, two blanks and a separator, and the last has no separator. Widths
  // 4 and 6 give 7 + 9 - 1 = 15, the length of the rule line.
  for (std::size_t w : Shown(page, maxValueWidth, nullText).widths) width += w + 3;
  return width == 0 ? 0 : width - 1;
}

std::string FormatExpandedPage(const ResultSet& page, std::size_t firstRecord,
                               std::size_t maxValueWidth, const std::string& nullText) {
  const ShownPage shown = Shown(page, maxValueWidth, nullText);
  std::size_t nameWidth = 0, valueWidth = 0;
  for (std::size_t c = 0; c < shown.names.size(); ++c) {
    nameWidth = std::max(nameWidth, DisplayWidth(shown.names[c]));
    for (const auto& row : shown.rows) valueWidth = std::max(valueWidth, DisplayWidth(row[c]));
  }
  std::string text;
  for (std::size_t r = 0; r < shown.rows.size(); ++r) {
    // As psql draws it: the rule under the names, "-+-", the rule over the
    // values, each shortened by what the record's label already covers.
    std::string head = "-[ RECORD " + std::to_string(firstRecord + r) + " ]";
    if (head.size() < nameWidth) head += std::string(nameWidth - head.size(), '-');
    // The padding above makes head at least nameWidth long, so this cannot wrap. With names 4
    // wide, values 10 wide and the 13 characters of "-[ RECORD 1 ]", past is 9, the joint is
    // already covered, covered is 6 and 4 dashes follow: 17 in all, which is 4 + 3 + 10.
    const std::size_t past = head.size() - nameWidth;
    const std::string joint = "-+-";
    if (past < joint.size()) head += joint.substr(past);
    const std::size_t covered = past > joint.size() ? past - joint.size() : 0;
    if (covered < valueWidth) head += std::string(valueWidth - covered, '-');
    text += head + "\n";
    for (std::size_t c = 0; c < shown.names.size(); ++c) {
      text += Padded(shown.names[c], nameWidth, false) + " | " + shown.rows[r][c] + "\n";
    }
  }
  return text;
}

std::string FormatTable(const ResultSet& result, std::size_t maxValueWidth,
                        const std::string& nullText) {
  return FormatTablePage(result, true, maxValueWidth, nullText) + RowCountText(result.rows.size()) +
         "\n";
}

namespace {

// The bytes that make a CSV field quoted, as a table: a field is scanned
// once a byte, and most fields hold none of them.
struct CsvSpecials {
  bool is[256] = {};
  constexpr CsvSpecials() { is[','] = is['"'] = is['\r'] = is['\n'] = true; }
};
constexpr CsvSpecials kCsvSpecials;

bool NeedsCsvQuotes(std::string_view text) {
  // An empty text is quoted to set it apart from a null, which may be written as nothing at all.
  if (text.empty()) return true;
  for (char c : text) {
    // The cast matters where char is signed: a byte above 127 would otherwise index before the
    // table.
    if (kCsvSpecials.is[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // A quote inside the field is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  if (NeedsCsvQuotes(text)) {
    AppendQuoted(out, text);
  } else {
    out.append(text);
  }
}

void QuoteCsvTail(std::string& out, std::size_t start) {
  const std::string_view tail(out.data() + start, out.size() - start);
  if (!NeedsCsvQuotes(tail)) return;
  // The copy is needed because tail points into out, whose bytes are cut off and overwritten next.
  // A field that needs no quotes returns before paying for it.
  const std::string field(tail);
  out.resize(start);
  AppendQuoted(out, field);
}

std::string CsvHeader(const std::vector<Column>& columns) {
  std::string text;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    text += (c ? "," : "") + CsvField(TextCell(columns[c].name), "");
  }
  return text + "\r\n";
}

std::string CsvRow(const std::vector<Cell>& row, const std::string& nullText) {
  std::string text;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (c) text += ',';
    // With an empty nullText, the cells a, null and an empty text come out as a,,"" and the null
    // still keeps its place between the commas.
    if (!row[c].isNull) {
      AppendCsvField(text, row[c].text);
    } else if (!nullText.empty()) {
      AppendCsvField(text, nullText);
    }
  }
  return text + "\r\n";
}

// Builds the whole result in one string. The null text applies to the rows only, as column names
// are never null.
std::string FormatCsv(const ResultSet& result, const std::string& nullText) {
  std::string text = CsvHeader(result.columns);
  for (const auto& row : result.rows) text += CsvRow(row, nullText);
  return text;
}

}  // namespace bwk::dbxsql
