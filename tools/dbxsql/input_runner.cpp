#include "tools/dbxsql/input_runner.h"

#include "tools/dbxsql/client_characters.h"
#include "tools/dbxsql/meta_commands.h"

namespace bwk::dbxsql {
namespace {

bool IsMetaLine(const std::string& line) {
  const std::size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line[i] == '\\';
}

}  // namespace

InputRunner::InputRunner(Session& session, std::string source, bool stopOnError)
    : session_(session), source_(std::move(source)), stopOnError_(stopOnError) {}

bool InputRunner::Outcome(bool ok) {
  if (!ok) failed_ = true;
  return ok || !stopOnError_;
}

std::string InputRunner::Prefix() const {
  return source_.empty() ? "" : source_ + ":" + std::to_string(line_) + ": ";
}

bool InputRunner::Run(const std::string& statement) {
  session_.errorPrefix = Prefix();
  return Outcome(session_.RunStatement(statement));
}

bool InputRunner::RunMeta(const std::string& line) {
  session_.errorPrefix = Prefix();
  const MetaOutcome outcome = RunMetaCommand(session_, line);
  if (outcome == MetaOutcome::kQuit) {
    quit_ = true;
    return false;
  }
  return Outcome(outcome == MetaOutcome::kDone);
}

bool InputRunner::AddLine(const std::string& line) {
  ++line_;
  // A meta command on a line of its own runs even inside an unfinished
  // statement, so that \q always works.
  if (!splitter_.InsideLiteral() && IsMetaLine(line)) return RunMeta(line);
  // The client encoding may have changed since the last line (SET
  // client_encoding, \connect).
  splitter_.SetCharacters([characters = ClientCharacters::Of(session_.connection())](
                              std::string_view text) { return characters.Length(text); });
  const std::size_t meta = splitter_.AddLine(line);
  for (const std::string& statement : splitter_.TakeComplete()) {
    if (!Run(statement)) return false;
  }
  return meta == std::string::npos || RunMeta(line.substr(meta));
}

bool InputRunner::Finish() {
  const std::string pending = splitter_.TakePending();
  return pending.empty() || Run(pending);
}

bool RunScript(Session& session, std::istream& input, const std::string& source, bool stopOnError,
               bool& quit) {
  InputRunner runner(session, source, stopOnError);
  std::string line;
  bool goOn = true;
  while (goOn && std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    goOn = runner.AddLine(line);
  }
  if (goOn) runner.Finish();
  quit = runner.quit();
  return !runner.failed();
}

}  // namespace bwk::dbxsql
