#include "tools/dbxsql/result_stream.h"

#include <algorithm>
#include <utility>

#include "hostkit/cursor_reader.h"
#include "hostkit/value_text.h"
#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/result_format.h"
#include "tools/dbxsql/statement_cancel.h"

namespace bwk::dbxsql {
namespace {

// Moves the rows of `page` into `kept` while it has room, and counts the rest.
void Keep(ResultSet& page, std::size_t keptRows, ResultSet& kept) {
  for (auto& row : page.rows) {
    if (kept.rows.size() < keptRows) {
      kept.rows.push_back(std::move(row));
    } else {
      ++kept.droppedRows;
    }
  }
  page.rows.clear();
}

// CSV is written straight from each value into a buffer, flushed every
// 64 kB, with no cell made but for the rows kept for \export: a large
// export spends its time reading, not copying.
constexpr std::size_t kCsvBufferBytes = 1 << 16;

// Whether the text of a value read may hold a byte that CSV quotes, or be
// empty. Numbers, dates, times, truth values and bytes written in hex never
// do, so only texts are scanned.
bool MayNeedCsvQuotes(const hostkit::Value& value) {
  switch (value.type) {
    case fldBOOL:
    case fldINT16:
    case fldUINT16:
    case fldINT32:
    case fldUINT32:
    case fldINT64:
    case fldBCD:
    case fldFLOAT:
    case fldDATETIME:
    case fldDATE:
    case fldTIME:
    case fldBYTES:
    case fldVARBYTES:
      return false;
    case fldBLOB:
      return value.subtype == fldstMEMO;
    default:
      return true;
  }
}

bool StreamCsv(hostkit::CursorReader& reader, const StreamLayout& layout, std::ostream& out,
               ResultSet& kept, std::string& error) {
  std::string buffer = CsvHeader(kept.columns);
  buffer.reserve(kCsvBufferBytes + 4096);
  const std::size_t width = kept.columns.size();
  std::size_t total = 0;
  for (;;) {
    if (StatementInterrupted()) {
      out << buffer;
      out.flush();
      error = "canceled after " + std::to_string(total) + (total == 1 ? " row" : " rows");
      return false;
    }
    const auto step = reader.Next(error);
    if (step == hostkit::CursorReader::Step::kFailed) {
      out << buffer;
      out.flush();
      return false;
    }
    if (step == hostkit::CursorReader::Step::kEnd) break;
    const bool keep = kept.rows.size() < layout.keptRows;
    if (keep) kept.rows.emplace_back();
    for (std::size_t c = 0; c < width; ++c) {
      const hostkit::Value& value = reader.Read(c);
      if (c) buffer += ',';
      if (keep) {
        kept.rows.back().push_back(CellOf(value));
        const Cell& cell = kept.rows.back().back();
        if (!cell.isNull || !layout.nullText.empty()) {
          AppendCsvField(buffer, cell.isNull ? layout.nullText : cell.text);
        }
      } else if (value.Failed()) {
        AppendCsvField(buffer, CellOf(value).text);
      } else if (value.isNull) {
        if (!layout.nullText.empty()) AppendCsvField(buffer, layout.nullText);
      } else {
        const std::size_t start = buffer.size();
        hostkit::AppendValueText(buffer, value);
        if (MayNeedCsvQuotes(value)) QuoteCsvTail(buffer, start);
      }
    }
    if (!keep) ++kept.droppedRows;
    buffer += "\r\n";
    ++total;
    // Out when the buffer is full, and after each page of rows, so that rows
    // that come slowly are not held back.
    if (buffer.size() >= kCsvBufferBytes || total % layout.pageRows == 0) {
      out << buffer;
      buffer.clear();
      out.flush();
    }
  }
  out << buffer;
  out.flush();
  return true;
}

bool Expands(const ResultSet& page, const StreamLayout& layout) {
  if (layout.expanded) return true;
  return layout.expandBeyond > 0 &&
         TablePageWidth(page, layout.maxValueWidth, layout.nullText) > layout.expandBeyond;
}

}  // namespace

bool StreamResult(ISQLCursor* cursor, const StreamLayout& layout, std::ostream& out,
                  ResultSet& kept, std::string& error) {
  kept = {};
  hostkit::CursorReader reader;
  if (!reader.Open(cursor, error)) return false;
  kept.columns = reader.columns();
  if (layout.csv) return StreamCsv(reader, layout, out, kept, error);
  ResultSet page;
  page.columns = kept.columns;
  // CSV takes a row at a time; a table waits for a page to know its widths.
  const std::size_t pageRows = std::max<std::size_t>(layout.pageRows, 1);
  const std::size_t step = layout.csv ? 1 : pageRows;
  if (layout.csv) out << CsvHeader(page.columns);
  std::size_t total = 0;
  bool expanded = false;  // the last page printed was expanded
  bool anyExpanded = false;
  for (bool first = true;; first = false) {
    const ReadEnd end = ReadRows(reader, page, step, error);
    const bool broken = end == ReadEnd::kFailed || end == ReadEnd::kInterrupted;
    if (layout.csv) {
      for (const auto& row : page.rows) out << CsvRow(row, layout.nullText);
    } else if (!broken && !page.rows.empty() && Expands(page, layout)) {
      expanded = true;
      out << FormatExpandedPage(page, total + 1, layout.maxValueWidth, layout.nullText);
    } else if (!broken && ((first && !layout.expanded) || !page.rows.empty())) {
      // After expanded pages a table page needs its header again.
      out << FormatTablePage(page, first || expanded, layout.maxValueWidth, layout.nullText);
      expanded = false;
    }
    anyExpanded = anyExpanded || expanded;
    total += page.rows.size();
    if (!out) {
      // The pager was quit: the rest is not wanted, so the statement is
      // cancelled as Ctrl-C would, and its end read.
      InterruptStatement();
      error = "the output ended after " + std::to_string(total) + " rows; the rest were dropped";
      Keep(page, layout.keptRows, kept);
      return false;
    }
    Keep(page, layout.keptRows, kept);
    if (broken) {
      if (end == ReadEnd::kInterrupted) {
        error = "canceled after " + std::to_string(total) + (total == 1 ? " row" : " rows");
      }
      out.flush();
      return false;
    }
    if (end == ReadEnd::kEnd) break;
    if (total % pageRows == 0) out.flush();
  }
  // As psql: expanded records have no count below them, but no rows do.
  if (!layout.csv && (!anyExpanded || total == 0)) out << RowCountText(total) << "\n";
  out.flush();
  return true;
}

}  // namespace bwk::dbxsql
