#include "tools/dbxsql/result_format.h"

#include <algorithm>
#include <vector>

#include "tools/dbxsql/display_width.h"
#include "tools/dbxsql/type_names.h"

namespace bwk::dbxsql {
namespace {

std::string Visible(const Cell& cell) {
  if (cell.isNull) return kNullText;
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
  const std::string fill(width - std::min(width, DisplayWidth(text)), ' ');
  return right ? fill + text : text + fill;
}

std::string Centred(const std::string& text, std::size_t width) {
  const std::size_t free = width - std::min(width, DisplayWidth(text));
  return std::string(free / 2, ' ') + text + std::string(free - free / 2, ' ');
}

// One line of cells, " a | b ", without trailing blanks.
std::string Line(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? " | " : " ") + cells[i];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string CsvField(const Cell& cell) {
  if (cell.isNull) return "";
  const std::string& text = cell.text;
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string RowCountText(std::size_t rows) {
  return "(" + std::to_string(rows) + (rows == 1 ? " row)" : " rows)");
}

std::string CutForDisplay(const std::string& text, std::size_t width) {
  if (width == 0 || DisplayWidth(text) <= width) return text;
  const std::size_t marker = DisplayWidth(kCutMarker);
  const std::size_t room = width > marker ? width - marker : 0;
  return text.substr(0, FittingBytes(text, room)) + kCutMarker;
}

std::string FormatTablePage(const ResultSet& page, bool header, std::size_t maxValueWidth) {
  const std::size_t n = page.columns.size();
  std::vector<std::vector<std::string>> shown;
  std::vector<std::string> names(n);
  std::vector<std::size_t> widths(n);
  for (std::size_t c = 0; c < n; ++c) {
    names[c] = CutForDisplay(page.columns[c].name, maxValueWidth);
    widths[c] = DisplayWidth(names[c]);
  }
  for (const auto& row : page.rows) {
    std::vector<std::string> line;
    for (std::size_t c = 0; c < n; ++c) {
      line.push_back(CutForDisplay(Visible(row[c]), maxValueWidth));
      widths[c] = std::max(widths[c], DisplayWidth(line.back()));
    }
    shown.push_back(std::move(line));
  }
  std::string text;
  if (header) {
    std::vector<std::string> centred;
    std::string rules;
    for (std::size_t c = 0; c < n; ++c) {
      centred.push_back(Centred(names[c], widths[c]));
      rules += (c ? "+" : "") + std::string(widths[c] + 2, '-');
    }
    text = Line(centred) + rules + "\n";
  }
  for (const auto& line : shown) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < n; ++c) {
      const bool right = IsNumericType(page.columns[c].type) && line[c] != kNullText;
      cells.push_back(Padded(line[c], widths[c], right));
    }
    text += Line(cells);
  }
  return text;
}

std::string FormatTable(const ResultSet& result, std::size_t maxValueWidth) {
  return FormatTablePage(result, true, maxValueWidth) + RowCountText(result.rows.size()) + "\n";
}

std::string CsvHeader(const std::vector<Column>& columns) {
  std::string text;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    text += (c ? "," : "") + CsvField(TextCell(columns[c].name));
  }
  return text + "\r\n";
}

std::string CsvRow(const std::vector<Cell>& row) {
  std::string text;
  for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "," : "") + CsvField(row[c]);
  return text + "\r\n";
}

std::string FormatCsv(const ResultSet& result) {
  std::string text = CsvHeader(result.columns);
  for (const auto& row : result.rows) text += CsvRow(row);
  return text;
}

}  // namespace bwk::dbxsql
