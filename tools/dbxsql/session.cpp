#include "tools/dbxsql/session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "hostkit/statement.h"
#include "tools/dbxsql/pager.h"
#include "tools/dbxsql/result_format.h"
#include "tools/dbxsql/result_stream.h"
#include "tools/dbxsql/statement_cancel.h"
#include "tools/dbxsql/terminal_width.h"

namespace bwk::dbxsql {
namespace {

// Rows of a query come from the server this many at a time (single rows
// where the client library has no chunks), and an aligned table is printed
// a page of this many rows at a time; \export keeps as many.
constexpr std::int32_t kStreamChunkRows = 1000;
constexpr std::size_t kPageRows = 1000;

// The statement's first word, lower-cased, past blanks and comments.
std::string FirstWord(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) {
      ++i;
    } else if (sql.compare(i, 2, "--") == 0) {
      i = sql.find('\n', i);
      if (i == std::string::npos) return "";
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i);
      if (i == std::string::npos) return "";
      i += 2;
    } else {
      break;
    }
  }
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
  }
  return word;
}

bool ChangesRows(const std::string& sql) {
  const std::string word = FirstWord(sql);
  return word == "insert" || word == "update" || word == "delete" || word == "merge";
}

// Prepares `sql` on a fresh command, sets `values` as its text parameters
// 1, 2, ... and executes it, as a host's query component does. On failure
// returns false with the driver's text in `error`.
bool ExecuteWithValues(ISQLConnection* connection, const std::string& sql,
                       const std::vector<std::string>& values, hostkit::Executed& executed,
                       std::string& error) {
  if (!hostkit::NewCommand(connection, kStreamChunkRows, executed, error)) return false;
  ISQLCommand* command = executed.command.get();
  SQLResult rc = command->prepare(sql.c_str(), static_cast<std::uint16_t>(values.size()));
  for (std::size_t i = 0; rc == SQL_SUCCESS && i < values.size(); ++i) {
    rc = command->setParameter(static_cast<std::uint16_t>(i + 1), 0, paramIN, fldZSTRING, 0, 0, 0,
                               static_cast<std::uint32_t>(values[i].size() + 1),
                               const_cast<char*>(values[i].c_str()), 0);
  }
  if (rc == SQL_SUCCESS) rc = command->execute(executed.cursor.Out());
  if (rc != SQL_SUCCESS) error = ErrorText(command);
  return rc == SQL_SUCCESS;
}

std::string AffectedText(std::uint32_t rows) {
  return "(" + std::to_string(rows) + (rows == 1 ? " row affected)" : " rows affected)");
}

}  // namespace

Session::Session(Held<ISQLConnection> connection, SessionSettings settings, std::ostream& out,
                 std::ostream& err)
    : connection_(std::move(connection)),
      settings_(std::move(settings)),
      standardOut_(out),
      out_(&out),
      err_(err) {}

bool Session::SetOutput(const std::string& path, std::string& error) {
  out_->flush();
  if (path.empty()) {
    out_ = &standardOut_;
    file_.reset();
    pipe_.reset();
    return true;
  }
  if (path.starts_with("|")) {
    if (path.find_first_not_of(" \t", 1) == std::string::npos) {
      error = "no command after |";
      return false;
    }
    auto pipe = CommandPipe::Open(path.substr(1), error);
    if (!pipe) return false;
    out_ = &pipe->stream();
    file_.reset();
    pipe_ = std::move(pipe);
    return true;
  }
  errno = 0;
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) {
    error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  out_ = file.get();
  pipe_.reset();
  file_ = std::move(file);
  return true;
}

bool Session::RunStatement(const std::string& sql) {
  const auto start = std::chrono::steady_clock::now();
  hostkit::Executed executed;
  std::string error;
  const std::vector<std::string> values = std::exchange(boundValues, {});
  lastStatement = sql;
  const bool executedOk =
      values.empty()
          ? hostkit::ExecuteImmediate(connection_.get(), sql, executed, error, kStreamChunkRows)
          : ExecuteWithValues(connection_.get(), sql, values, executed, error);
  if (!executedOk) {
    Fail(error);
    return false;
  }
  if (executed.cursor) {
    StreamLayout layout;
    layout.csv = settings_.csv;
    layout.pageRows = kPageRows;
    layout.maxValueWidth = DisplayLimit();
    layout.keptRows = kPageRows;
    layout.nullText = settings_.nullText;
    layout.expanded = settings_.expanded == Expanded::kOn;
    // Auto: expanded when a table would not fit the terminal.
    if (settings_.expanded == Expanded::kAuto && out_ == &standardOut_) {
      layout.expandBeyond = TerminalColumns();
    }
    bool read;
    {
      // At a terminal a result taller or wider than the screen goes through
      // the pager; it has ended when this block has.
      std::optional<PagedOutput> paged;
      if (MayPage()) {
        paged.emplace(*out_, TerminalRows(), TerminalColumns());
      }
      std::ostream& target = paged ? paged->stream() : *out_;
      read = StreamResult(executed.cursor.get(), layout, target, last_, error);
      executed = {};
    }
    // A command that stopped reading (\o |head) wants no more rows: the
    // statement was cancelled for that, which is no failure, as in psql.
    const bool commandDone = pipe_ && out_ == &pipe_->stream() && !*out_;
    if (!read && !commandDone) {
      Fail(error);
      return false;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ShowTiming(std::chrono::duration<double, std::milli>(elapsed).count());
    return true;
  }
  std::uint32_t rows = 0;
  executed.command->getRowsAffected(&rows);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  Note(ChangesRows(sql) || rows > 0 ? AffectedText(rows) : "OK");
  ShowTiming(std::chrono::duration<double, std::milli>(elapsed).count());
  return true;
}

bool Session::MayPage() const {
  return interactive && settings_.pager && out_ == &standardOut_ && TerminalRows() > 0;
}

PagedScope::PagedScope(Session& session) : session_(session) {
  if (!session.MayPage()) return;
  output_ = std::make_unique<PagedOutput>(session.standardOut_, TerminalRows(), TerminalColumns());
  session.out_ = session.paged_ = &output_->stream();
}

PagedScope::~PagedScope() {
  if (!output_) return;
  if (session_.out_ == session_.paged_) session_.out_ = &session_.standardOut_;
  session_.paged_ = nullptr;
  output_.reset();  // the held text to the screen, or waits for the pager
}

std::size_t Session::DisplayLimit() const {
  // Output to a file gets whole values.
  const bool screen = out_ == &standardOut_ || (paged_ && out_ == paged_);
  const std::size_t columns = screen ? TerminalColumns() : 0;
  return columns == 0 ? 0 : std::max<std::size_t>(columns - std::min<std::size_t>(columns, 1), 8);
}

void Session::Show(ResultSet result) {
  std::ostream& out = *out_;
  if (settings_.csv) {
    out << FormatCsv(result, settings_.nullText);
  } else if (settings_.expanded == Expanded::kOn && !result.rows.empty()) {
    out << FormatExpandedPage(result, 1, DisplayLimit(), settings_.nullText);
  } else {
    out << FormatTable(result, DisplayLimit(), settings_.nullText);
  }
  out.flush();
  last_ = std::move(result);
}

void Session::Note(const std::string& text) {
  if (settings_.csv) return;
  *out_ << text << "\n";
  out_->flush();
}

void Session::Say(const std::string& text) {
  *out_ << text << "\n";
  out_->flush();
}

void Session::Fail(const std::string& text) {
  // A cancel's own line first, whole: the failure is often the cancel's.
  AwaitInterruptHandler();
  out_->flush();
  std::string shown = text;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  err_ << errorPrefix << shown << "\n";
  err_.flush();
}

void Session::ShowTiming(double milliseconds) {
  if (!settings_.timing) return;
  char text[64];
  std::snprintf(text, sizeof text, "Time: %.3f ms", milliseconds);
  // CSV output stays data only.
  std::ostream& stream = settings_.csv ? err_ : *out_;
  stream << text << "\n";
  stream.flush();
}

}  // namespace bwk::dbxsql
