#include "tools/dbxsql/session.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/result_format.h"

namespace bwk::dbxsql {
namespace {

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

// Prepares `sql`, sets `values` as its text parameters 1, 2, ... and
// executes it, as a host's query component does.
SQLResult ExecuteWithValues(ISQLCommand* command, const std::string& sql,
                            const std::vector<std::string>& values, ISQLCursor** cursor) {
  SQLResult rc = command->prepare(sql.c_str(), static_cast<std::uint16_t>(values.size()));
  for (std::size_t i = 0; rc == SQL_SUCCESS && i < values.size(); ++i) {
    rc = command->setParameter(static_cast<std::uint16_t>(i + 1), 0, paramIN, fldZSTRING, 0, 0, 0,
                               static_cast<std::uint32_t>(values[i].size() + 1),
                               const_cast<char*>(values[i].c_str()), 0);
  }
  return rc == SQL_SUCCESS ? command->execute(cursor) : rc;
}

std::string AffectedText(std::uint32_t rows) {
  return "(" + std::to_string(rows) + (rows == 1 ? " row affected)" : " rows affected)");
}

}  // namespace

Session::Session(Held<ISQLConnection> connection, SessionSettings settings, std::ostream& out,
                 std::ostream& err)
    : connection_(std::move(connection)), settings_(std::move(settings)), out_(out), err_(err) {}

bool Session::RunStatement(const std::string& sql) {
  const auto start = std::chrono::steady_clock::now();
  Held<ISQLCommand> command;
  if (connection_->getSQLCommand(command.Out()) != SQL_SUCCESS) {
    Fail(ErrorText(connection_.get()));
    return false;
  }
  Held<ISQLCursor> cursor;
  const std::vector<std::string> values = std::exchange(boundValues, {});
  const SQLResult rc = values.empty() ? command->executeImmediate(sql.c_str(), cursor.Out())
                                      : ExecuteWithValues(command.get(), sql, values, cursor.Out());
  if (rc != SQL_SUCCESS) {
    Fail(ErrorText(command.get()));
    return false;
  }
  if (cursor) {
    ResultSet result;
    std::string error;
    if (!ReadResult(cursor.get(), result, error)) {
      Fail(error);
      return false;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Show(std::move(result));
    ShowTiming(std::chrono::duration<double, std::milli>(elapsed).count());
    return true;
  }
  std::uint32_t rows = 0;
  command->getRowsAffected(&rows);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  Note(ChangesRows(sql) || rows > 0 ? AffectedText(rows) : "OK");
  ShowTiming(std::chrono::duration<double, std::milli>(elapsed).count());
  return true;
}

void Session::Show(ResultSet result) {
  out_ << (settings_.csv ? FormatCsv(result) : FormatTable(result));
  out_.flush();
  last_ = std::move(result);
}

void Session::Note(const std::string& text) {
  if (settings_.csv) return;
  out_ << text << "\n";
  out_.flush();
}

void Session::Say(const std::string& text) {
  out_ << text << "\n";
  out_.flush();
}

void Session::Fail(const std::string& text) {
  out_.flush();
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
  std::ostream& stream = settings_.csv ? err_ : out_;
  stream << text << "\n";
  stream.flush();
}

}  // namespace bwk::dbxsql
