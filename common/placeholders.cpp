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
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    const char following = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c == '%' && following == '%') {
      out += '%';
      ++i;
    } else if (c == '%' && following == 's') {
      if (next == texts.end())
        throw std::logic_error("a format wants more texts than it was given");
      out.append(*next++);
      ++i;
    } else {
      out += c;
    }
  }
  if (next != texts.end()) throw std::logic_error("a format was given more texts than it wants");
  return out;
}

}  // namespace bwk
