/*
 * Passes what is written to the stream on to the pipe's FILE; the stream buffer sets up no buffer
 * of its own, so single characters arrive through overflow and runs of them through xsputn.
 */
#include "tools/dbxsql/command_pipe.h"

namespace bwk::dbxsql {

std::unique_ptr<CommandPipe> CommandPipe::Open(const std::string& command, std::string& error) {
  std::FILE* pipe = OpenCommandPipe(command, error);
  if (!pipe) return nullptr;
  return std::unique_ptr<CommandPipe>(new CommandPipe(pipe));
}

CommandPipe::CommandPipe(std::FILE* pipe) : pipe_(pipe), stream_(this) {}

CommandPipe::~CommandPipe() {
  // Must come before the close, after which pipe_ can no longer be written to.
  stream_.flush();
  CloseCommandPipe(pipe_);
}

CommandPipe::int_type CommandPipe::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return std::fputc(traits_type::to_char_type(c), pipe_) == EOF ? traits_type::eof() : c;
}

std::streamsize CommandPipe::xsputn(const char* text, std::streamsize count) {
  return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), pipe_));
}

int CommandPipe::sync() {
  return std::fflush(pipe_) == 0 ? 0 : -1;
}

}  // namespace bwk::dbxsql
