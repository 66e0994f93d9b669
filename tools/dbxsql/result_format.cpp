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

std::string FormatTable(const ResultSet& result) {
  const std::size_t n = result.columns.size();
  std::vector<std::vector<std::string>> shown;
  std::vector<std::size_t> widths(n);
  for (std::size_t c = 0; c < n; ++c) widths[c] = DisplayWidth(result.columns[c].name);
  for (const auto& row : result.rows) {
    std::vector<std::string> line;
    for (std::size_t c = 0; c < n; ++c) {
      line.push_back(Visible(row[c]));
      widths[c] = std::max(widths[c], DisplayWidth(line.back()));
    }
    shown.push_back(std::move(line));
  }
  std::vector<std::string> header, rule;
  for (std::size_t c = 0; c < n; ++c) {
    header.push_back(Centred(result.columns[c].name, widths[c]));
    rule.push_back(std::string(widths[c] + 2, '-'));
  }
  std::string rules;
  for (std::size_t c = 0; c < n; ++c) rules += (c ? "+" : "") + rule[c];
  std::string text = Line(header) + rules + "\n";
  for (const auto& line : shown) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < n; ++c) {
      const bool right = IsNumericType(result.columns[c].type) && line[c] != kNullText;
      cells.push_back(Padded(line[c], widths[c], right));
    }
    text += Line(cells);
  }
  return text + RowCountText(result.rows.size()) + "\n";
}

std::string FormatCsv(const ResultSet& result) {
  std::string text;
  for (std::size_t c = 0; c < result.columns.size(); ++c) {
    text += (c ? "," : "") + CsvField(TextCell(result.columns[c].name));
  }
  text += "\r\n";
  for (const auto& row : result.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "," : "") + CsvField(row[c]);
    text += "\r\n";
  }
  return text;
}

}  // namespace bwk::dbxsql
