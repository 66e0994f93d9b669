// Switches LC_NUMERIC to an installed locale whose decimal separator is ","
// for the life of the object, and back afterwards, so that number
// conversions can be shown not to depend on the process locale.
#ifndef BWK_TESTS_UNIT_COMMA_LOCALE_H
#define BWK_TESTS_UNIT_COMMA_LOCALE_H

#include <clocale>
#include <string>

namespace bwk::testing {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8",
                             "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8",
                             // the Windows C runtime's name
                             "German_Germany.1252"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        active_ = true;
        return;
      }
    }
    std::setlocale(LC_NUMERIC, saved_.c_str());
  }
  ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

inline constexpr const char* kNoCommaLocale =
    "no locale with \",\" as decimal separator is installed "
    "(apt-get install locales && localedef -i de_DE -f UTF-8 de_DE.UTF-8)";

}  // namespace bwk::testing

#endif  // BWK_TESTS_UNIT_COMMA_LOCALE_H
