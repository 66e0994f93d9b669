/*
 * Reads back the part of the server's log written after the object was made. The constructor keeps
 * only the file's size; Statements and Runs each open the log anew and seek to that offset, so
 * repeated calls start from the same mark and see what was added meanwhile.
 */
#include "tests/support/server_log.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

constexpr char kStatementMark[] = " LOG:  statement: ";
constexpr char kExecuteMark[] = " LOG:  execute ";

// The pid between the first "[" and "]" of a log line's prefix, or -1.
int BackendPid(const std::string& line) {
  const auto open = line.find('[');
  const auto close = line.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return -1;
  try {
    // "[4711]" gives 4711; text that is no number, or too large for an int, throws and ends as -1.
    return std::stoi(line.substr(open + 1, close - open - 1));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

ServerLog::ServerLog() : start_(std::filesystem::file_size(Env().log_path)) {}

std::vector<std::string> ServerLog::Statements(int backend_pid) const {
  std::ifstream in(Env().log_path);
  if (!in) throw std::runtime_error("cannot read the server log " + Env().log_path);
  in.seekg(static_cast<std::streamoff>(start_));
  std::vector<std::string> statements;
  bool in_statement = false;  // the last line began a statement we keep
  std::string line;
  while (std::getline(in, line)) {
    // A tab continues the entry above it, and is dropped when that entry wasn't kept.
    if (!line.empty() && line.front() == '\t') {
      if (in_statement) statements.back() += "\n" + line.substr(1);
      continue;
    }
    const auto mark = line.find(kStatementMark);
    in_statement =
        mark != std::string::npos && (backend_pid == 0 || BackendPid(line) == backend_pid);
    // sizeof counts the mark's closing NUL, hence the 1 taken off.
    if (in_statement) statements.push_back(line.substr(mark + sizeof(kStatementMark) - 1));
  }
  return statements;
}

std::size_t ServerLog::Runs(int backend_pid) const {
  std::ifstream in(Env().log_path);
  if (!in) throw std::runtime_error("cannot read the server log " + Env().log_path);
  in.seekg(static_cast<std::streamoff>(start_));
  std::size_t runs = 0;
  std::string line;
  while (std::getline(in, line)) {
    const bool run = line.find(kStatementMark) != std::string::npos ||
                     line.find(kExecuteMark) != std::string::npos;
    // Here 0 is compared like any other pid and doesn't stand for all backends.
    if (run && BackendPid(line) == backend_pid) ++runs;
  }
  return runs;
}

}  // namespace bwk::test
