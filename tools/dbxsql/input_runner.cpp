/*
 * Feeds input to a Session line by line. AddLine sends each line to one of three places: the data
 * of a \copy being collected, a meta command, or the splitter, whose complete statements go
 * through Run. The methods that run something return whether to go on, mostly by way of Outcome,
 * so a false travels up to RunScript and ends its loop. Finish must follow the last line, because
 * a statement or \copy data may still be waiting.
 */
#include "tools/dbxsql/input_runner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dbxsql/client_characters.h"
#include "tools/dbxsql/meta_commands.h"
#include "tools/dbxsql/meta_copy.h"
#include "tools/dbxsql/variables.h"

namespace bwk::dbxsql {
namespace {

bool IsMetaLine(const std::string& line) {
  const std::size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line[i] == '\\';
}

}  // namespace

InputRunner::InputRunner(Session& session, std::string source, bool stopOnError)
    : session_(session), source_(std::move(source)), stopOnError_(stopOnError) {}

// Records a failure for good, but asks the caller to stop only under stopOnError_; a later success
// does not clear failed_.
bool InputRunner::Outcome(bool ok) {
  if (!ok) failed_ = true;
  return ok || !stopOnError_;
}

std::string InputRunner::Prefix() const {
  return source_.empty() ? "" : source_ + ":" + std::to_string(line_) + ": ";
}

bool InputRunner::Run(const std::string& statement) {
  // Set anew for each statement, since an included script leaves its own prefix in the shared
  // session.
  session_.errorPrefix = Prefix();
  const auto& variables = session_.variables;
  const std::string sql = SubstituteSqlVariables(statement, [&variables](const std::string& name) {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : &found->second;
  });
  return Outcome(session_.RunStatement(sql));
}

bool InputRunner::RunBuffer(const std::string& target) {
  // Text still waiting in the splitter goes first and is removed from it; only without any is the
  // last statement run again.
  std::string statement = splitter_.TakePending();
  if (statement.empty()) statement = session_.lastStatement;
  if (statement.empty()) {
    session_.Fail("\\g: no statement to run");
    return Outcome(false);
  }
  if (target.empty()) return Run(statement);
  std::string error;
  // The file or command takes this result only; standard output comes back
  // after it.
  std::ostream& before = session_.out();
  // Compares addresses, not contents: the output must be the standard one, because that is what is
  // restored below.
  if (&before != &session_.standardOut()) {
    session_.Fail("\\g FILE or |COMMAND while \\o sends results elsewhere is not supported");
    return Outcome(false);
  }
  if (!session_.SetOutput(target, error)) {
    session_.Fail(error);
    return Outcome(false);
  }
  const bool ok = Run(statement);
  // Done even when the statement failed, so that later results do not go to the target.
  session_.SetOutput("", error);
  return ok;
}

bool InputRunner::Include(const std::vector<std::string>& words, bool relative) {
  if (words.empty()) {
    session_.Fail(relative ? "\\ir needs a FILE" : "\\i needs a FILE");
    return Outcome(false);
  }
  std::filesystem::path path = words[0];
  // Relative to the directory of the including script: \ir b.sql in dir/a.sql opens dir/b.sql.
  if (relative && path.is_relative() && !source_.empty() && source_ != "stdin") {
    path = std::filesystem::path(source_).parent_path() / path;
  }
  std::ifstream file;
  // Cleared so that an old error is not reported; if a failed open sets none, EIO is used.
  // Directories are tested separately because some systems let a stream open them.
  errno = 0;
  file.open(path);
  std::error_code ignored;
  if (!file || std::filesystem::is_directory(path, ignored)) {
    const int error = !file ? (errno ? errno : EIO) : EISDIR;
    session_.Fail("cannot read " + path.string() + ": " + std::strerror(error));
    return Outcome(false);
  }
  bool quit = false;
  // The nested runner shares the session but has its own splitter and line count, so an unfinished
  // statement here is not mixed with the file's text.
  const bool ok = RunScript(session_, file, path.string(), stopOnError_, quit);
  if (quit) {
    quit_ = true;
    return false;
  }
  return Outcome(ok);
}

bool InputRunner::Copy(const std::string& arguments) {
  if (!CopyReadsScriptLines(arguments) || (source_.empty() && !interactive_)) {
    // PSTDIN, or FROM STDIN in a -c text: standard input itself.
    return Outcome(CopyCommand(session_, arguments, &std::cin) == MetaOutcome::kDone);
  }
  // From here AddLine stores lines unparsed, until \. or the end of input calls FinishCopy.
  collecting_ = true;
  copyArguments_ = arguments;
  copyData_.clear();
  if (interactive_) {
    session_.standardOut() << "Enter data to be copied followed by a newline.\n"
                              "End with a backslash and a period on a line by itself, or an "
                              "EOF signal.\n";
    session_.standardOut().flush();
  }
  return true;
}

bool InputRunner::FinishCopy() {
  collecting_ = false;
  std::istringstream data(std::exchange(copyData_, {}));
  return Outcome(CopyCommand(session_, copyArguments_, &data) == MetaOutcome::kDone);
}

bool InputRunner::RunMeta(const std::string& line) {
  session_.errorPrefix = Prefix();
  std::string name;
  const MetaArgs args = ParseMetaLine(session_, line, name);
  if (name == "\\copy") return Copy(args.rest);
  if (name == "\\g") return RunBuffer(OutputTarget(args));
  if (name == "\\i" || name == "\\include") return Include(PlainWords(args), false);
  if (name == "\\ir" || name == "\\include_relative") return Include(PlainWords(args), true);
  const MetaOutcome outcome = RunMetaCommand(session_, line);
  if (outcome == MetaOutcome::kQuit) {
    quit_ = true;
    return false;
  }
  return Outcome(outcome == MetaOutcome::kDone);
}

bool InputRunner::AddLine(const std::string& line) {
  ++line_;
  if (collecting_) {
    if (line == "\\.") return FinishCopy();
    copyData_ += line;
    copyData_ += '\n';
    return true;
  }
  // A meta command on a line of its own runs even inside an unfinished
  // statement, so that \q always works.
  if (!splitter_.InsideLiteral() && IsMetaLine(line)) return RunMeta(line);
  // The client encoding may have changed since the last line (SET
  // client_encoding, \connect).
  splitter_.SetCharacters([characters = ClientCharacters::Of(session_.connection())](
                              std::string_view text) { return characters.Length(text); });
  // Statements completed on this line run before the meta command that follows them, and if one of
  // them stops the run, the command is skipped.
  const std::size_t meta = splitter_.AddLine(line);
  for (const std::string& statement : splitter_.TakeComplete()) {
    if (!Run(statement)) return false;
  }
  return meta == std::string::npos || RunMeta(line.substr(meta));
}

// The end of input closes what is open: \copy data without its \. is still loaded, and a last
// statement without a terminator still runs.
bool InputRunner::Finish() {
  if (collecting_) return FinishCopy();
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
  // Skipped after a stop or \q, so a statement left unfinished is dropped, not run.
  if (goOn) runner.Finish();
  quit = runner.quit();
  return !runner.failed();
}

}  // namespace bwk::dbxsql
