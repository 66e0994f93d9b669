#include "common/placeholders.h"

#include <stdexcept>

namespace bwk {

std::string FillPlaceholders(std::string_view format,
                             std::initializer_list<std::string_view> texts) {
  std::size_t extra = 0;
  for (std::string_view text : texts) extra += text.size();
  std::string out;
  out.reserve(format.size() + extra);
  auto next = texts.begin();
  // The format is copied a span at a time, from one "%" to the next: a
  // catalogue statement of some kilobytes has a handful of them.
  std::size_t from = 0;
  for (std::size_t at; (at = format.find('%', from)) != std::string_view::npos;) {
    const char following = at + 1 < format.size() ? format[at + 1] : '\0';
    if (following == '%') {
      out.append(format, from, at + 1 - from);  // up to and with one "%"
    } else if (following == 's') {
      if (next == texts.end())
        throw std::logic_error("a format wants more texts than it was given");
      out.append(format, from, at - from);
      out.append(*next++);
    } else {
      out.append(format, from, at + 1 - from);  // a "%" that stays
      from = at + 1;
      continue;
    }
    from = at + 2;
  }
  out.append(format, from);
  if (next != texts.end()) throw std::logic_error("a format was given more texts than it wants");
  return out;
}

}  // namespace bwk
