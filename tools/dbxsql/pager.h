// The pager a result goes through at a terminal when it is taller or wider
// than the screen, as psql's: PAGER, else "less -SFX". One half per system:
// pager_posix.cpp starts it with popen; pager_windows.cpp has none.
#ifndef BWK_TOOLS_DBXSQL_PAGER_H
#define BWK_TOOLS_DBXSQL_PAGER_H

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace bwk::dbxsql {

// Starts the pager, its standard input the returned file; null when there
// is none. While it runs, a write to a pager that has ended fails instead
// of ending dbxsql.
std::FILE* StartPager();
// Waits for the pager to end.
void EndPager(std::FILE* pager);

// A stream for one result: holds the text until it is taller than `rows`
// lines or a line is wider than `columns`; then starts the pager and sends
// it all there, else, at the end, to `screen`.
class PagedOutput : private std::streambuf {
 public:
  PagedOutput(std::ostream& screen, std::size_t rows, std::size_t columns);
  ~PagedOutput() override;  // the held text to the screen, or waits for the pager
  PagedOutput(const PagedOutput&) = delete;
  PagedOutput& operator=(const PagedOutput&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;
  bool Take(const char* text, std::size_t count);

  std::ostream& screen_;
  std::size_t rows_, columns_;
  std::string held_;
  std::size_t lines_ = 0, lineStart_ = 0;
  std::FILE* pager_ = nullptr;
  bool decided_ = false;  // the text goes on to the pager or the screen
  std::ostream stream_;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_PAGER_H
