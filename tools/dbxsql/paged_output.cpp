/*
 * Holds back what is written to its stream until it is clear whether the text fits the screen.
 * Single characters and blocks alike end in Take, which makes that choice once; from then on every
 * write goes straight to the pager or the screen. Text that stays small is printed by the
 * destructor, so a short result shows only when the object goes away.
 */
#include "tools/dbxsql/display_width.h"
#include "tools/dbxsql/pager.h"

namespace bwk::dbxsql {

PagedOutput::PagedOutput(std::ostream& screen, std::size_t rows, std::size_t columns)
    : screen_(screen), rows_(rows), columns_(columns), stream_(this) {}

PagedOutput::~PagedOutput() {
  stream_.flush();
  if (pager_) {
    EndPager(pager_);
  } else if (!held_.empty()) {
    screen_ << held_;
    screen_.flush();
  }
}

bool PagedOutput::Take(const char* text, std::size_t count) {
  if (decided_) {
    if (pager_) return std::fwrite(text, 1, count, pager_) == count;
    screen_.write(text, static_cast<std::streamsize>(count));
    return static_cast<bool>(screen_);
  }
  held_.append(text, count);
  // Count the lines completed and how wide each is (a line of the prompt
  // stays below the result, so one fewer than the screen's).
  bool tooBig = false;
  // Only the new bytes are scanned; lineStart_ carries over, so a line split across writes is
  // still measured whole.
  for (std::size_t i = held_.size() - count; i < held_.size(); ++i) {
    if (held_[i] != '\n') continue;
    ++lines_;
    const std::string_view line(held_.data() + lineStart_, i - lineStart_);
    tooBig = tooBig || DisplayWidth(std::string(line)) > columns_;
    lineStart_ = i + 1;
  }
  if (!tooBig && lines_ + 1 < rows_) return true;
  decided_ = true;
  pager_ = StartPager();
  // With decided_ set, this second call takes the first branch and passes on everything held so
  // far.
  const std::string held = std::move(held_);
  held_.clear();
  return Take(held.data(), held.size());
}

PagedOutput::int_type PagedOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char one = traits_type::to_char_type(c);
  return Take(&one, 1) ? c : traits_type::eof();
}

std::streamsize PagedOutput::xsputn(const char* text, std::streamsize count) {
  return Take(text, static_cast<std::size_t>(count)) ? count : 0;
}

int PagedOutput::sync() {
  if (pager_) return std::fflush(pager_) == 0 ? 0 : -1;
  if (decided_) screen_.flush();
  return 0;
}

}  // namespace bwk::dbxsql
